// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

struct ProjectSettings;

// The message shown when the numeric fields of the tab "Präsentation" do not pass.
QString presentationCheckMessage();

// True when every size, per-page and per-row field that the chosen modes use holds a whole
// number of at least 1. Text that is not a number counts as 0.
bool presentationCheckPasses(const ProjectSettings &settings);

} // namespace vtm
