#include "world/object_kinds.h"

namespace zd2 {

ObjectKinds& objectKinds() {
    static ObjectKinds kinds = [] {
        ObjectKinds k;
        k.bodies[Body::NORMAL] = []() -> Body* { return new Body(Body::NORMAL); };
        return k;
    }();
    return kinds;
}

} // namespace zd2
