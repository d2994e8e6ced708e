// The platform's file interfaces, for the engine's two places that touch
// files: the reader's open (pager.cpp) and the writer's replace
// (writer.cpp).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif
