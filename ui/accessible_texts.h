// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader announces for each control a user can reach: a name
// taken from the caption or the label beside it (with its group where the
// same word stands in two groups) and a short description of its role.
#pragma once

#include <span>

namespace quarzblume {

struct AccessibleText {
    const char* control;
    const char* name;         // UTF-8
    const char* description;  // UTF-8
};

std::span<const AccessibleText> AccessibleTexts();

}  // namespace quarzblume
