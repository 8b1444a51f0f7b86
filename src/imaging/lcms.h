// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place that owns lcms2 handles: every profile and transform is closed by its owner.
#include <lcms2.h>

#include <memory>
#include <type_traits>

namespace vtm::lcms {

struct ProfileClose {
    void operator()(void *p) const { cmsCloseProfile(p); }
};
struct TransformDelete {
    void operator()(void *t) const { cmsDeleteTransform(t); }
};
struct CurveFree {
    void operator()(cmsToneCurve *c) const { cmsFreeToneCurve(c); }
};

using Profile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, ProfileClose>;
using Transform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TransformDelete>;
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

// Silences the library's own error output, once: a damaged profile is our message, not its.
void quietErrors();

} // namespace vtm::lcms
