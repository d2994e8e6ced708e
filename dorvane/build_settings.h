// Build settings of Dorvane: the program's title and the maker's addresses.
// They are fixed when the program is built; nothing reads them at run time.
#pragma once

#define DORVANE_TITLE           L"Kelvarin"
#define DORVANE_WEB_ADDRESS     L"https://www.kelvarin.example/"
#define DORVANE_SOCIAL_PAGE     L"https://social.kelvarin.example/quennick"
#define DORVANE_ACCEPTANCE_PAGE L"https://social.kelvarin.example/quennick/terms"
#define DORVANE_EMAIL           L"quennick@kelvarin.example"
