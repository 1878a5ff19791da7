#include "formats/Lfs.h"

#include <cmath>
#include <string>

#include "base/Text.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

// The part below one million: the whole millions go, the sign stays. fmod
// is exact and defined for any value, however large.
double BelowMillion(double v) { return std::fmod(v, 1000000.0); }

}  // namespace

oWriteResult WriteLfs(const CFlaeche& f, const ExportOptions&, IByteSink& sink) {
    if (f.Count() == 0) return {false, kMsgNoPoints};
    std::string chunk;
    for (const oPunkt& p : f.Points()) {
        if (p.type > kTypeSubtraction) continue;
        AppendF(chunk, "%10.3lf %10.3lf%15s    %6.6s 2     1\r\n", BelowMillion(p.x), BelowMillion(p.y), "",
                p.code.c_str());
        if (chunk.size() >= kWriteChunk) {
            sink.Write(chunk);
            chunk.clear();
        }
    }
    sink.Write(chunk);
    return {};
}

}  // namespace kuvo
