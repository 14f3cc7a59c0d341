/*
 * Holds a single handler for the whole program, so installing another replaces the previous one.
 */
#include "world/reset_request.h"

namespace zd2 {

namespace {
ResetRecommender g_recommender = nullptr;
}

void setResetRecommender(ResetRecommender recommender) {
    g_recommender = recommender;
}

void recommendReset() {
    if (g_recommender)
        g_recommender();
}

} // namespace zd2
