#include "measure/Statistics.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "model/PointTypes.h"

namespace kuvo {

namespace {
constexpr double kQuarterTurn = 1.570796327;
}

oPointStatistics ComputePointStatistics(const CFlaeche& project) {
    oPointStatistics st;
    const int count = std::min(project.Count(), static_cast<int>(project.Points().size()));
    const auto used = [&](int i) -> const PointRecord* {
        const PointRecord& p = project.Points().Record(static_cast<std::size_t>(i));
        return p.type == kTypeCircle ? nullptr : &p;
    };

    double sx = 0, sy = 0, sh = 0;
    int n = 0, nh = 0;
    for (int i = 0; i < count; ++i) {
        const PointRecord* p = used(i);
        if (!p) continue;
        sx += p->x;
        sy += p->y;
        ++n;
        // An unknown height (-9999) would drag the mean height kilometres down.
        if (p->HasHeight()) {
            sh += p->height;
            ++nh;
        }
    }
    st.statCount = n;
    st.heightCount = nh;
    if (n > 0) st.meanX = sx / n, st.meanY = sy / n;
    if (nh > 0) st.meanH = sh / nh;

    // Deviations from the means, not raw sums of squares: coordinates in the
    // millions would cancel every digit of a centimetre spread.
    double sxx = 0, syy = 0, sxy = 0, shh = 0;
    for (int i = 0; i < count; ++i) {
        const PointRecord* p = used(i);
        if (!p) continue;
        const double dx = p->x - st.meanX, dy = p->y - st.meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
        if (p->HasHeight()) {
            const double dh = p->height - st.meanH;
            shh += dh * dh;
        }
    }

    double sdX = 0, sdY = 0;
    if (n >= 2) {
        sdX = std::sqrt(sxx / (n - 1));
        sdY = std::sqrt(syy / (n - 1));
        if (sxx != syy)
            st.ellipseAngle = -0.5 * std::atan(2 * sxy / (sxx - syy));
        else if (sxy != 0)  // the limit of the quotient; identical points keep 0
            st.ellipseAngle = sxy > 0 ? -0.5 * kQuarterTurn : 0.5 * kQuarterTurn;
    }
    if (nh >= 2) st.sdH = std::sqrt(shh / (nh - 1));
    st.sdMin = sdX;
    st.sdMax = sdY;
    if (sdY < sdX) {
        std::swap(st.sdMin, st.sdMax);
        st.ellipseAngle += kQuarterTurn;
    }
    return st;
}

int LinkComparisonSet(CFlaeche& project) {
    if (project.diffStart < 1) return 0;
    const int count = std::min(project.Count(), static_cast<int>(project.Points().size()));
    const int start = std::min(project.diffStart, count);

    // The first partner per name and per code, found in one pass instead of a
    // scan for every point (both sets can hold a hundred thousand points).
    std::unordered_map<std::string_view, int> byName, byCode;
    for (int j = count - 1; j >= start; --j) {
        byName[project.Points().Name(static_cast<std::size_t>(j))] = j;
        byCode[project.Points().Code(static_cast<std::size_t>(j))] = j;
    }

    int links = 0;
    for (int i = 0; i < start; ++i) {
        const std::string_view name = project.Points().Name(static_cast<std::size_t>(i));
        const auto& index = name.empty() ? byCode : byName;
        const auto found = index.find(name.empty() ? project.Points().Code(static_cast<std::size_t>(i)) : name);
        const int ref = found == index.end() ? -1 : found->second;
        project.SetLink(i, ref);
        if (ref >= 0) ++links;
    }
    return links;
}

}  // namespace kuvo
