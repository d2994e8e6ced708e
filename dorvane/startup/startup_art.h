// Resource identifiers of the start-up forms' artwork (startup.rc).
#pragma once
#define IDB_SPLASH     111  // kvLoad's background picture, 379x201
#define IDB_AGREEMENT  112  // kvTerms's background picture, 600x700
#define IDB_ABOUT      113  // kvAbout's background picture, 792x365
