// Both forms of the main window, for code that uses the two together.
#pragma once
#include "dorvane/main_window/form1.h"
#include "dorvane/main_window/form2.h"
