#pragma once

namespace vtm {

// The enabled states of the settings controls and the rules between their values, without
// widgets; the main window mirrors it.
class SettingsRules {
public:
    SettingsRules() = default;
};

} // namespace vtm
