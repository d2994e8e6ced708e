// Helpers shared by the toolkit's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text.h"
#include "tests/support/toolkit_session.h"
#include "toolkit/toolkit.h"

using testsupport::ChildRect;
using testsupport::Narrow;
using testsupport::PumpFor;

// Child-process mode of the test program: finds form and list by their
// window names, reads the list with LB_GETTEXT and writes the entries, one a
// line, to a file. argv: --read-list FORM LIST OUTFILE
int ReadListChild(int argc, char** argv);
