#include "world/broad_phase.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zd2 {

namespace {

/// The hash table sizes ODE picks from: the first at least eight times the boxes in the grid.
constexpr unsigned long kPrimes[] = {1UL, 2UL, 3UL, 7UL, 13UL, 31UL, 61UL, 127UL, 251UL, 509UL, 1021UL,
                                     2039UL, 4093UL, 8191UL, 16381UL, 32749UL, 65521UL, 131071UL, 262139UL,
                                     524287UL, 1048573UL, 2097143UL, 4194301UL, 8388593UL, 16777213UL,
                                     33554393UL, 67108859UL, 134217689UL, 268435399UL, 536870909UL,
                                     1073741789UL};

/// Cell bounds past this go back to ODE: its own search would overflow an int on them.
constexpr dReal kMaxCell = dReal(1 << 30);

/// The grid level of a box: the smallest whose cell is at least as large as the box's largest side,
/// INT_MAX for a box without bounds. ODE's own rule, with frexp as it computes it.
int levelOf(const dReal aabb[6]) {
    if (aabb[0] <= -dInfinity || aabb[1] >= dInfinity || aabb[2] <= -dInfinity || aabb[3] >= dInfinity ||
        aabb[4] <= -dInfinity || aabb[5] >= dInfinity)
        return INT_MAX;
    dReal q = aabb[1] - aabb[0];
    dReal q2 = aabb[3] - aabb[2];
    if (q2 > q)
        q = q2;
    q2 = aabb[5] - aabb[4];
    if (q2 > q)
        q = q2;
    int level = 0;
    std::frexp(q, &level);
    return level;
}

/// ODE leaves a geom of no size (a box with a zero side, a sphere of radius 0, ...) out of the search.
bool zeroSized(dGeomID geom, int kind) {
    switch (kind) {
    case dBoxClass: {
        dVector3 side;
        dGeomBoxGetLengths(geom, side);
        return side[0] == 0 || side[1] == 0 || side[2] == 0;
    }
    case dSphereClass:
        return dGeomSphereGetRadius(geom) == 0;
    case dCapsuleClass: {
        dReal radius = 0;
        dReal length = 0;
        dGeomCapsuleGetParams(geom, &radius, &length);
        return radius == 0;
    }
    case dCylinderClass: {
        dReal radius = 0;
        dReal length = 0;
        dGeomCylinderGetParams(geom, &radius, &length);
        return radius == 0 || length == 0;
    }
    default:
        return false;
    }
}

/// The hash table slot ODE puts cell (x, y, z) of a level in, for a box whose cells there start at
/// zbegin. The address wraps as unsigned arithmetic, so a box starting lower on z can put the same cell
/// in another slot (and then the search doesn't find it there): the slot is kept, wrap and all.
unsigned long slotOf(int level, int x, int y, int zbegin, int z, unsigned long table_size) {
    const unsigned long base = static_cast<unsigned int>(level) * 1000UL + static_cast<unsigned int>(x) * 100UL +
                               static_cast<unsigned int>(y) * 10UL;
    unsigned long slot = (base + static_cast<unsigned long>(zbegin)) % table_size;
    for (int zi = zbegin; zi < z; ++zi)
        slot = slot + 1U != table_size ? slot + 1U : 0UL;
    return slot;
}

template <typename Entry>
bool mayTouch(const Entry& a, const Entry& b) {
    if (a.body == b.body && a.body)
        return false;
    if (((a.category & b.collide) || (b.category & a.collide)) == 0)
        return false;
    return !(a.aabb[0] > b.aabb[1] || a.aabb[1] < b.aabb[0] || a.aabb[2] > b.aabb[3] || a.aabb[3] < b.aabb[2] ||
             a.aabb[4] > b.aabb[5] || a.aabb[5] < b.aabb[4]);
}

} // namespace

bool BroadPhase::collide(dSpaceID space, void* data, dNearCallback* callback, std::size_t max_pairs) {
    m_compared = 0;
    m_stopped = false;
    if (dSpaceGetClass(space) != dHashSpaceClass) {
        dSpaceCollide(space, data, callback);
        return false;
    }
    // ODE doesn't even bring the boxes up to date then.
    if (dSpaceGetNumGeoms(space) < 2)
        return true;
    if (!gather(space)) {
        dSpaceCollide(space, data, callback);
        return false;
    }
    if (!findMeetings(max_pairs) || !findBigPairs(max_pairs)) {
        m_stopped = true;
        return true;
    }
    for (const Meeting& meeting : m_meetings)
        callback(data, m_grid[meeting.first].geom, m_grid[meeting.second].geom);
    for (const auto& [geom1, geom2] : m_big_pairs)
        callback(data, geom1, geom2);
    return true;
}

bool BroadPhase::gather(dSpaceID space) {
    m_grid.clear();
    m_big.clear();
    // Boxes of moved geoms brought up to date, as dSpaceCollide starts with; the list order is then
    // the order ODE searches in (moved geoms first).
    dSpaceClean(space);
    int min_level = 0;
    int max_level = 0;
    dHashSpaceGetLevels(space, &min_level, &max_level);
    const int count = dSpaceGetNumGeoms(space);
    for (int i = 0; i < count; ++i) {
        const dGeomID geom = dSpaceGetGeom(space, i);
        const int kind = dGeomGetClass(geom);
        // A user class may rule pairs out by its own box test, which only ODE can call.
        if (kind >= dFirstUserClass)
            return false;
        if (!dGeomIsEnabled(geom) || zeroSized(geom, kind))
            continue;
        Entry entry{};
        entry.geom = geom;
        entry.body = dGeomGetBody(geom);
        entry.category = dGeomGetCategoryBits(geom);
        entry.collide = dGeomGetCollideBits(geom);
        dGeomGetAABB(geom, entry.aabb);
        for (const dReal bound : entry.aabb) {
            if (std::isnan(bound))
                return false;
        }
        entry.level = std::max(levelOf(entry.aabb), min_level);
        if (entry.level > max_level) {
            m_big.push_back(entry);
            continue;
        }
        const dReal cell_recip = dRecip(std::ldexp(dReal(1.0), entry.level));
        for (int k = 0; k < 6; ++k) {
            const dReal bound = entry.aabb[k] * cell_recip;
            if (!(bound >= -kMaxCell && bound < kMaxCell))
                return false;
            entry.cells[k] = static_cast<int>(std::floor(bound));
        }
        m_grid.push_back(entry);
    }
    std::size_t size = 0;
    while (size + 1 < std::size(kPrimes) && kPrimes[size] < 8 * m_grid.size())
        ++size;
    m_table_size = kPrimes[size];
    return true;
}

bool BroadPhase::findMeetings(std::size_t max_pairs) {
    m_meetings.clear();
    const std::uint32_t n = static_cast<std::uint32_t>(m_grid.size());
    m_by_x.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        m_by_x[i] = i;
    std::sort(m_by_x.begin(), m_by_x.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_grid[a].aabb[0] < m_grid[b].aabb[0]; });
    for (std::uint32_t p = 0; p < n; ++p) {
        const std::uint32_t i = m_by_x[p];
        const dReal right = m_grid[i].aabb[1];
        for (std::uint32_t q = p + 1; q < n; ++q) {
            const std::uint32_t j = m_by_x[q];
            if (m_grid[j].aabb[0] > right)
                break;
            if (++m_compared > max_pairs)
                return false;
            if (!mayTouch(m_grid[i], m_grid[j]))
                continue;
            // The search of the box on the lower level finds the other; on one level, the earlier box's.
            const std::uint32_t a = std::min(i, j);
            const std::uint32_t b = std::max(i, j);
            Meeting meeting{};
            const bool found = m_grid[a].level <= m_grid[b].level ? firstMeeting(a, b, meeting)
                                                                  : firstMeeting(b, a, meeting);
            if (found)
                m_meetings.push_back(meeting);
        }
    }
    // ODE's search: box by box in list order, level by level up, cell by cell (x, then y, then z), and
    // within a cell the boxes that entered its chain last first.
    std::sort(m_meetings.begin(), m_meetings.end(), [](const Meeting& l, const Meeting& r) {
        if (l.first != r.first)
            return l.first < r.first;
        if (l.level != r.level)
            return l.level < r.level;
        if (l.x != r.x)
            return l.x < r.x;
        if (l.y != r.y)
            return l.y < r.y;
        if (l.z != r.z)
            return l.z < r.z;
        return l.second > r.second;
    });
    return true;
}

bool BroadPhase::findBigPairs(std::size_t max_pairs) {
    m_big_pairs.clear();
    // As ODE does, every box of the grid against every box too big for it, and those among themselves.
    for (const Entry& entry : m_grid) {
        for (const Entry& big : m_big) {
            if (++m_compared > max_pairs)
                return false;
            if (mayTouch(entry, big))
                m_big_pairs.emplace_back(entry.geom, big.geom);
        }
    }
    for (std::size_t i = 0; i < m_big.size(); ++i) {
        for (std::size_t j = i + 1; j < m_big.size(); ++j) {
            if (++m_compared > max_pairs)
                return false;
            if (mayTouch(m_big[i], m_big[j]))
                m_big_pairs.emplace_back(m_big[i].geom, m_big[j].geom);
        }
    }
    return true;
}

bool BroadPhase::firstMeeting(std::uint32_t first, std::uint32_t second, Meeting& meeting) const {
    const Entry& searcher = m_grid[first];
    const Entry& other = m_grid[second];
    // The searcher looks for the other only on the other's level, with its own cells scaled up to it.
    const int shift = other.level - searcher.level;
    int cells[6];
    for (int k = 0; k < 6; ++k)
        cells[k] = searcher.cells[k] >> shift;
    const int x0 = std::max(cells[0], other.cells[0]);
    const int x1 = std::min(cells[1], other.cells[1]);
    const int y0 = std::max(cells[2], other.cells[2]);
    const int y1 = std::min(cells[3], other.cells[3]);
    const int z0 = std::max(cells[4], other.cells[4]);
    const int z1 = std::min(cells[5], other.cells[5]);
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            for (int z = z0; z <= z1; ++z) {
                // Both start on the same z cell (every geom of the game does): same slots, no need to look.
                if (cells[4] != other.cells[4] &&
                    slotOf(other.level, x, y, cells[4], z, m_table_size) !=
                        slotOf(other.level, x, y, other.cells[4], z, m_table_size))
                    continue;
                meeting = Meeting{first, other.level, x, y, z, second};
                return true;
            }
        }
    }
    return false;
}

} // namespace zd2
