#pragma once
// The edition's social network add-on, first in the add-on table.

#include "online/plus_application_addon.h"

class FullVersionPlusApplicationAddon : public PlusApplicationAddon {};
