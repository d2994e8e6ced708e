// Resource identifiers of the main window's artwork.
#pragma once
#define IDI_DORVANE        101  // program icon, 32x32 and 16x16
#define IDB_TITLE_STRIP    102  // Form1's background picture, 850x29
