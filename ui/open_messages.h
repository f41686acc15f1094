// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says when an image cannot be opened: German words for
// what stands in the way.
#pragma once

#include <QString>

#include "output/recipe.h"

namespace quarzblume {

// The file's recipe cannot be taken up.
QString OpenFailureText(const FileRecipe& found, const QString& path);
QString OpenFailureText(RecipeProblem problem, const QString& path, int error = 0);
// A number the saved window read does not read under this user's locale.
QString OpenUnreadableText(const QString& path, const QString& reason);

// What the window's fields cannot hold exactly, of a renderer's image.
enum class OpenInexact {
    View,    // an edge of its view
    C,       // its C
    Centre,  // no view of the small image has its C exactly as its centre
};
QString OpenInexactText(OpenInexact what);

}  // namespace quarzblume
