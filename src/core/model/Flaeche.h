#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "base/Progress.h"
#include "geodesy/Trans.h"
#include "model/PointStore.h"
#include "model/Punkt.h"

namespace kuvo {

// Kind masks for ComputeExtent: bit n counts points of kind n.
constexpr int kMaskSingle = 1, kMaskLine = 2, kMaskArea = 4, kMaskText = 8;
constexpr int kMaskUsual = kMaskSingle | kMaskLine | kMaskArea;

// The tolerance rule of a new project.
constexpr int kDefaultToleranceMode = 2;

// A flat extent (a straight line north-south or east-west) is widened by
// this many metres on each side.
constexpr double kFlatExtentHalfSide = 25.0;

constexpr double kEmptyMin = 9e15;
constexpr double kEmptyMax = -9e15;

// The extent of the points of some kinds in the current range.
struct oExtent {
    double minX = kEmptyMin, maxX = kEmptyMax, minY = kEmptyMin, maxY = kEmptyMax;
    double minH = kEmptyMin, maxH = kEmptyMax;
    double centreX = 0, centreY = 0;
    int count = 0;  // points counted; 0 leaves the bounds empty
};

// What Recompute measures again; each step includes the ones before it.
enum class Remeasure : int {
    kTolerance = 0,         // the tolerance verdict, from the figures as they stand
    kFigures = 1,           // area, perimeter, line length and counts over the extent as it stands
    kExtentAndFigures = 2,  // the extent first
};

// Everything a project holds besides its points and the counters that
// follow them: texts, date, system and meridian, target area and tolerance
// rule, and the figures last measured (extent, area, perimeter, counts,
// tolerance). Copied as one value, so that no field of it can be forgotten.
struct oFlaecheHeader {
    int areaCount = 0;
    int subtractionCount = 0;
    int lineCount = 0;
    double tolFactor = 1.25;
    bool inTolerance = false;
    double tolArea = 0;
    double tolPercent = 5.0;
    double centreX = 0, centreY = 0;
    double minX = kEmptyMin, maxX = kEmptyMax, minY = kEmptyMin, maxY = kEmptyMax;
    double minH = kEmptyMin, maxH = kEmptyMax;
    std::string titel, datum, betrieb, flur, regNr, schlag;  // code page 1252
    float version = 3.0f;
    float tolCode = 1.25f;
    int rechnerNr = 0;
    int rechner = 32;
    float tolMaxPercent = 5, tolMinPercent = 1, tolMaxArea = 1e14f, tolMinArea = 0;
    int tolWithSubtraction = 1;
    int tolMode = kDefaultToleranceMode;
    double perimeter = 0;
    double soll = 0;
    double area = 0;
    int diffStart = 0;
    int meridian = -999;
    KoordSystem koorType = kGaussKrueger;

    bool operator==(const oFlaecheHeader&) const = default;
    const oFlaecheHeader& Header() const { return *this; }
};

// A project: one ordered sequence of points plus its metadata. Areas
// (type 16 then type 0), their subtraction areas (type 8) and lines (type 19
// then type 18) are runs inside the sequence. Most computations work over the
// current range, which is one selected area or line or the whole project.
class CFlaeche : public oFlaecheHeader {
public:
    CFlaeche();
    virtual ~CFlaeche() = default;
    CFlaeche(const CFlaeche&) = default;
    CFlaeche& operator=(const CFlaeche&) = default;

    // Appends; with an area selected (and index -1) inserts before the last
    // point of the range instead. Returns the new count.
    int AddPoint(const oPunkt& p, int index = -1);
    // AddPoint(p) followed by the figures of Recompute(Remeasure::kFigures), for a recording
    // that adds one point at a time to a large project: when the last
    // Recompute(Remeasure::kFigures) was over the whole project and the points have not
    // changed since except through this call, only the new point is looked
    // at (the result is the same, bit for bit); otherwise it is a full
    // Recompute(Remeasure::kFigures). Returns the index the point went to.
    int AddPointMeasured(const oPunkt& p);
    bool RemovePoint(int index);
    // Removes every point whose entry in `remove` is non-zero, in one pass
    // (a loop of RemovePoint is quadratic on a million points). The counters
    // change as the same RemovePoint calls would change them; in addition
    // diffStart and the comparison links (`ref`) keep pointing at the same
    // points (a link to a removed point becomes -1). Returns how many went.
    int RemovePoints(const std::vector<char>& remove);
    template <class Pred>
    int RemovePointsIf(Pred pred) {
        std::vector<char> remove(points_.size(), 0);
        for (int i = 0; i < Count(); ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            // A test of the numbers alone runs on the records as they lie.
            if constexpr (std::is_invocable_v<Pred, const PointRecord&>)
                remove[u] = pred(points_.Record(u));
            else
                remove[u] = pred(points_[u]);
        }
        return RemovePoints(remove);
    }
    int GetPoint(int index, oPunkt& out) const;
    // The points, to read. They change through the calls of this class, so
    // that the counters always follow them.
    const PointStore& Points() const { return points_; }
    oPunkt Point(int index) const { return points_[static_cast<std::size_t>(index)]; }
    // Replaces a point in place; the counters follow a change of its type.
    void SetPoint(int index, const oPunkt& p);
    // Calls edit(oPunkt&) on every point and stores what it leaves.
    template <class Edit>
    void EditPoints(Edit edit) {
        for (int i = 0; i < Count(); ++i) {
            oPunkt p = points_[static_cast<std::size_t>(i)];
            edit(p);
            SetPoint(i, p);
        }
    }
    // Links point `index` to the same-named point `ref` of the comparison set.
    void SetLink(int index, int ref) { points_.MutableRecord(static_cast<std::size_t>(index)).ref = ref; }
    // Comparison links (`ref`) outside [first, end) become -1.
    void DropLinksOutside(int first, int end);
    // A copy of point `index` that is stored back when it goes out of scope:
    // f.Edit(i)->height = h; takes one statement (two in one statement would
    // each store their own copy).
    class PointEdit {
    public:
        PointEdit(CFlaeche& f, int index) : f_(f), index_(index), p_(f.Point(index)) {}
        PointEdit(const PointEdit&) = delete;
        PointEdit& operator=(const PointEdit&) = delete;
        ~PointEdit() { f_.SetPoint(index_, p_); }
        oPunkt* operator->() { return &p_; }
        oPunkt& operator*() { return p_; }

    private:
        CFlaeche& f_;
        int index_;
        oPunkt p_;
    };
    PointEdit Edit(int index) { return PointEdit(*this, index); }
    // Drops the points from index n on, with the counters and ranges they
    // held; the figures need a Recompute.
    void Truncate(int n);
    // Room for n points without a move.
    void Reserve(std::size_t n) { points_.reserve(n); }
    std::size_t Capacity() const { return points_.capacity(); }
    // The memory the points hold (the texts included).
    std::size_t PointBytes() const { return points_.Bytes(); }
    void ShrinkToFit() { points_.shrink_to_fit(); }
    void SelectArea(int n);
    void SelectLine(int n);
    void Reset();
    virtual void Copy(const CFlaeche& source);
    // What Copy takes besides the points, the whole header; the project is
    // left empty with the whole of it selected.
    void CopyHeader(const CFlaeche& source);

    // Converts every point through WGS84; kind 0 on either side skips that
    // step. Returns the target meridian actually used (an automatic target
    // meridian is fixed by the first point). The caller sets koorType/meridian.
    // Large projects are converted in chunks on all cores (`threads` 0) or on
    // as many threads as given; every count gives the same bits.
    int TransformAll(KoordSystem srcKind, int srcMeridian, KoordSystem dstKind, int dstMeridian, int threads = 0);

    // Computations over the current range.
    int ComputeExtent(int kindMask);
    // What ComputeExtent would store, without storing it (writers work on a
    // project they must not change).
    oExtent Extent(int kindMask) const;
    double ComputeArea();
    double ComputePerimeter();
    double ComputeLineLength();
    void SetToleranceRule(int mode);
    bool Recompute(Remeasure what);
    // Whether the figures of the last Recompute(Remeasure::kExtentAndFigures) still hold: the range, the
    // rule and the system are the same and no point was added, removed,
    // changed or converted since.
    bool FiguresCurrent() const;
    // The state Recompute(Remeasure::kExtentAndFigures) leaves; while no point changed through the class
    // since the last Recompute and the extent comes out as it was then,
    // without the passes over the points (a million geographic points take
    // a quarter of a second).
    bool RefreshFigures();
    // ComputePerimeter, ComputeArea and ComputeExtent(kMaskUsual), in this
    // order; the first two only repeat current figures over the extent they
    // were measured with, and are then skipped.
    void ComputePerimeterAreaExtent();
    // ComputeLineLength's result of the last Recompute, while FiguresCurrent().
    double MeasuredLineLength() const { return measured_.lineLength; }
    bool PointInRange(double x, double y, int first, int last) const;
    int FindArea(double x, double y);

    int selectedArea = 0;
    std::string areaName, lineName;
    int Count() const { return static_cast<int>(points_.size()); }
    int singleCount = 0;
    int rangeCount = 0;
    int rangeLinePoints = 0;
    int rangeSingles = 0;
    int rangeFirst = 0, rangeLast = 0;
    // Told "%d Punkte geladen" every 1000 points added; none: silent.
    IProgress* progress = nullptr;
    // Threads that measuring a large geographic range may use (its edges
    // cost a sine each), 0: one per core. Every count gives the same bits:
    // the terms are computed apart and summed in one order.
    int measureThreads = 0;

private:
    // What Recompute(Remeasure::kFigures) found, kept for AddPointMeasured: the sums of the
    // rings before the projection's correction, and the figures that a point
    // outside every ring leaves as they are.
    struct Measured {
        bool valid = false;
        int count = 0, rangeFirst = 0, rangeLast = 0, tolMode = 0;
        KoordSystem koorType = kGaussKrueger;
        double ringSum = 0, holeSum = 0;
        double minY = 0;  // geographic sums are taken from the parallel of minY
        double perimeter = 0;
        int areaCount = 0, subtractionCount = 0, lineCount = 0;
        int level = 0;          // of the Recompute that measured; 2 with the extent
        double lineLength = 0;  // what ComputeLineLength returned then
        bool onMinY = false;    // the sums hang on minY (geographic edges)
        oExtent extent;         // what ComputeExtent(kMaskUsual) found at level 2
    };
    // ComputeArea's sums of its last run.
    struct AreaSums {
        double ringSum = 0, holeSum = 0, minY = 0;
        bool onMinY = false;  // geographic edges were summed from the parallel of minY
    };

    void ApplyResetValues();
    // A flat extent gets a metre (or degree) of height, as ComputeArea needs.
    void WidenDegenerateExtent();
    // Whether the measured ring sums hold over the present extent.
    bool SumsHoldForExtent() const;
    // Stores an extent as ComputeExtent does; its count.
    int ApplyExtent(const oExtent& e);
    // ComputeExtent(kMaskUsual), from the last full recompute while its
    // figures are current.
    void MeasureExtent();
    // No point added, removed or converted through the class since the last
    // Recompute of the figures, over the same range, rule and system.
    bool PointsAsMeasured() const;
    // The figures of that Recompute, finished over the present extent.
    void RestoreMeasured();
    void FinishArea(const AreaSums& sums);
    void ComputeTolerance();
    void Widen(const oPunkt& p);
    bool WholeProjectIsRange() const { return rangeFirst == 0 && (Count() == rangeLast + 1 || Count() == 0); }
    int TypeAt(int i) const { return points_.Record(static_cast<std::size_t>(i)).type; }

    PointStore points_;
    Measured measured_;
    AreaSums areaSums_;
};

// Length of the straight segment between two points: in the plane for
// projected coordinates, on the WGS84 ellipsoid at the mean latitude for
// geographic ones. No projection scale correction.
double SegmentLength(double ax, double ay, double bx, double by, bool geographic);
template <class P>
double SegmentLength(const P& a, const P& b, bool geographic) {
    return SegmentLength(a.x, a.y, b.x, b.y, geographic);
}

// Tolerance rules: code as stored in files and the bounds of each rule.
struct ToleranceRule {
    float code;
    double factor;
    float maxPercent, minPercent, maxArea, minArea;
    int withSubtraction;
};
constexpr int kToleranceRuleCount = 6;
const ToleranceRule& ToleranceRuleOf(int mode);  // unknown modes give rule 2

}  // namespace kuvo
