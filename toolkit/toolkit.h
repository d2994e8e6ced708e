// Forms and controls on Win32: the runtime Dorvane's forms are written against.
//
// A form is declared as data (one FormSpec plus a table of ControlSpec rows),
// then its handlers are attached as std::function members of the controls.
// Windows are created when the form is first touched (Load() or any property
// that needs the window) and destroyed by Unload(); the C++ objects live as
// long as the Form object, so references to controls stay valid.
//
// Places and sizes are twips, converted with the screen's pixels per inch.
// Colours are COLORREF values (&H00BBGGRR as they stand); a value with the
// top bit set (0x800000nn) names the system colour nn (GetSysColor).
// Text is UTF-16 throughout.
//
// This header takes in the whole toolkit; each part has its own header:
// errors.h, units.h, exact_path.h, exact_file.h, picture.h, window.h, control.h, label.h, text_box.h,
// lists.h, buttons.h, picture_boxes.h, timer.h, form.h, msgbox.h, app.h.
#pragma once

#include "toolkit/errors.h"
#include "toolkit/units.h"
#include "toolkit/exact_path.h"
#include "toolkit/exact_file.h"
#include "toolkit/picture.h"
#include "toolkit/window.h"
#include "toolkit/control.h"
#include "toolkit/label.h"
#include "toolkit/text_box.h"
#include "toolkit/lists.h"
#include "toolkit/buttons.h"
#include "toolkit/picture_boxes.h"
#include "toolkit/timer.h"
#include "toolkit/form.h"
#include "toolkit/msgbox.h"
#include "toolkit/app.h"
