/*
 * Defines the event objects behind the header's extern declarations, so that publishers and
 * listeners share one instance of each; every event is built from its published name and a
 * readable description.
 */
#include "online/library/vantrel_library_events.h"

evt::Event<char> g_vantrelLibraryGameSelected{"vtlibrary_gameselected",
                                              "Triggered when a user selects a game in the Vantrel Library"};
evt::Event<char> g_vantrelLibraryAppStoreButtonClicked{
    "vtlibrary_appstorebuttonclicked", "Triggered when a user clicks the app store button in the Vantrel Library"};
evt::Event<char> g_vantrelLibraryVideoPreviewClicked{
    "vtlibrary_videopreviewclicked", "Triggered when a user clicks the video preview button in the Vantrel Library"};
