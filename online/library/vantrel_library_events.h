#pragma once
// The game library screen's three events; each carries the game's "analyticsName" (UTF-8, valid during
// the publication only).

#include "core/event.h"

/// "vtlibrary_gameselected": a game was chosen (its details opened).
extern evt::Event<char> g_vantrelLibraryGameSelected;
/// "vtlibrary_appstorebuttonclicked": the chosen game's store button was pressed.
extern evt::Event<char> g_vantrelLibraryAppStoreButtonClicked;
/// "vtlibrary_videopreviewclicked": the chosen game's video preview button was pressed.
extern evt::Event<char> g_vantrelLibraryVideoPreviewClicked;
