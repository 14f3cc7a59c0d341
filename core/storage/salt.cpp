/*
 * Hands out the built-in salt table by version, after compile-time checks that even the window at
 * the largest offset, modulus - 1, ends inside it.
 */
#include "core/storage/salt.h"

#include "core/storage/salt_v1.h"

namespace salt {

static_assert(SALT_V1_WINDOW_LENGTH > 0 && SALT_V1_OFFSET_MODULUS > 0);
static_assert(SALT_V1_OFFSET_MODULUS - 1 + SALT_V1_WINDOW_LENGTH <= SALT_V1_LENGTH,
              "every window must lie inside the table");

SaltDescriptor getSalt(int version) {
    if (version == 1)
        return {SALT_V1, SALT_V1_LENGTH, SALT_V1_WINDOW_LENGTH, SALT_V1_OFFSET_MODULUS};
    return {};
}

} // namespace salt
