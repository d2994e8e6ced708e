// Both forms of the main window, for code that uses the two together.
#pragma once
#include "form1.h"
#include "form2.h"
