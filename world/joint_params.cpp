#include "world/joint_params.h"

#include "core/debug.h"
#include "services/camera.h"
#include "world/physics_simul.h"

namespace zd2 {

void springParameters(float kp, float kd, float& erp, float& cfm) {
    erp_cfm_from_kp_kd(kp, kd, erp, cfm);
    if (!std::isfinite(erp) || !std::isfinite(cfm) || erp < 0.0f || cfm <= 0.0f) {
        dbg::print("Warning: joint spring (stiffness %g, damping %g) cannot be solved; using a hard stop\n",
                   kp, kd);
        erp = 0.2f;
        cfm = 1e-5f;
    } else if (erp > 1.0f) {
        erp = 1.0f;
    }
}

void setStops(dJointID joint, void (*setParam)(dJointID, int, dReal), dReal lo, dReal hi) {
    // Open both first: a new low stop above the old high one (or the reverse) would be refused.
    setParam(joint, dParamLoStop, -dInfinity);
    setParam(joint, dParamHiStop, dInfinity);
    setParam(joint, dParamLoStop, lo);
    setParam(joint, dParamHiStop, hi);
}

Vector2<float> screenSizeF() {
    return {static_cast<float>(g_screen_size.x), static_cast<float>(g_screen_size.y)};
}

} // namespace zd2
