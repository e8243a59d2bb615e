// SPDX-License-Identifier: GPL-3.0-or-later
// The standard descriptors kept apart from the files a program opens.
#pragma once

namespace files {

// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed, so that the files the
// program opens next do not take their numbers and receive what is meant for standard output
// or error. To be called first, before anything else is opened; false if /dev/null cannot be
// had, and the program should then end at once.
bool fillStandardDescriptors();

}  // namespace files
