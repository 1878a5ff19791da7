/*
 * Carries out the map's point commands on a document. The menu table and the id mappings decide
 * what a command means. SetPointCommand, CopyPointToOtherProject, DeletePoint and StoreEditedPoint
 * change a project and mark it modified. The centring helpers all move the window through
 * CentreWindow, which writes the same extent into the project, so view and project agree after
 * each centring. Each function taking a point index checks it against the project's count first
 * and returns false or an empty string when it is out of range.
 */
#include "mapview/PointCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/DateTime.h"
#include "base/Text.h"
#include "doc/WebLinks.h"
#include "measure/Statistics.h"
#include "model/PointTypes.h"

namespace kuvo {

// Sixteen entries in menu order; an entry with id 0 and no text is a separator, and the texts
// write their non-ASCII letters as escapes.
const oContextMenuItem kContextMenuItems[16] = {
    {kCmdSetPoint, "Punkt setzen"},
    {kCmdSetAreaPoint, "Fl\344chenpunkt setzen"},
    {kCmdNewArea, "neue Fl\344che anfangen"},
    {kCmdSetLinePoint, "Linienpunkt setzen"},
    {kCmdNewLine, "neue Linie anfangen"},
    {0, nullptr},
    {kCmdCopyToOther, "in anderes Projekt kopieren"},
    {0, nullptr},
    {kCmdCentre1000, "zentrieren 1:1.000"},
    {kCmdCentre10000, "zentrieren 1:10.000"},
    {kCmdCentre100000, "zentrieren 1:100.000"},
    {kCmdCentre1000000, "zentrieren 1:1.000.000"},
    {kCmdFollow, "Punkt folgen"},
    {kCmdWebMap, "zeige in Google Maps"},
    {kCmdEditPoint, "Bearbeiten"},
    {kCmdDeletePoint, "L\xF6schen"},
};

// Maps a centring command to a scale index for ScaleEntry and settings.Masstab; any other id, the
// setting commands included, gives -1.
int CentreScaleIndex(int commandId) {
    switch (commandId) {
        case kCmdCentre1000:
            return 10;
        case kCmdCentre10000:
            return 14;
        case kCmdCentre100000:
            return 17;
        case kCmdCentre1000000:
            return 20;
        default:
            return -1;
    }
}

// Only "Punkt setzen" takes the user's default type from the settings; the area and line commands
// give fixed types, so a result below 0 tells a caller the id sets no point.
int NewPointType(int commandId, const oSettings& settings) {
    switch (commandId) {
        case kCmdSetPoint:
            return settings.defPkt;
        case kCmdSetAreaPoint:
            return kTypeAreaPoint;
        case kCmdNewArea:
            return kTypeNewArea;
        case kCmdSetLinePoint:
            return kTypeLine;
        case kCmdNewLine:
            return kTypeNewLine;
        default:
            return -1;
    }
}

// Away from world scale any x is accepted; at world scale the bounds are inclusive, so x = 180
// passes and x = 180.5 does not.
bool ClickOnWorld(const CViewTransform& view, double x) { return !view.WorldScale() || (x >= -180 && x <= 180); }

oPunkt NewPointAt(const CFlaeche& project, int type, const oPunkt* hit, double x, double y) {
    oPunkt p;
    if (hit) {
        p.x = hit->x;
        p.y = hit->y;
        p.height = hit->height;
    } else {
        p.x = x;
        p.y = y;
        p.height = 0;
    }
    p.code = "";
    // Named by the count plus one: a new point in a project of 7 points is named "8".
    p.name = StrF("%d", project.Count() + 1);
    p.sats = 0;
    p.dop = 0;
    p.type = type;
    p.solution = 2;
    p.mode = 0;
    p.epochs = 1;
    p.extra = 0;
    p.time = NowJulian();
    p.ref = -1;
    return p;
}

bool SetPointCommand(CKuvoDoc& doc, int commandId, int hit, double x, double y, const CViewTransform& view) {
    const int type = NewPointType(commandId, doc.settings);
    if (type < 0) return false;
    CFlaeche& f = doc.project;
    // A hit index outside the project counts as a click on empty map, which must then pass the
    // world check.
    const bool onPoint = hit >= 0 && hit < f.Count();
    if (!onPoint && !ClickOnWorld(view, x)) return false;
    // A copy of the point under the mouse gives the new point its position and height.
    const oPunkt under = onPoint ? f.Point(hit) : oPunkt();
    const oPunkt p = NewPointAt(f, type, onPoint ? &under : nullptr, x, y);
    // A new area or line is a step the user may want to take back whole.
    if (commandId == kCmdNewArea) doc.TakeUndoSnapshot("neue Fl\344che");
    if (commandId == kCmdNewLine) doc.TakeUndoSnapshot("neue Linie");
    // The snapshot above is taken before this append, so it holds the project without the new
    // point.
    f.AddPoint(p, -1);
    doc.SetModified();
    return true;
}

CKuvoDoc* OtherProject(CKuvoDoc& doc) {
    oAppState& app = doc.App();
    if (!app.firstProject || !app.secondProject || app.firstProject == app.secondProject) return nullptr;
    // When doc is the second project the first is chosen, otherwise the second; points are copied
    // only between projects of the same coordinate type.
    CKuvoDoc* other = &doc == app.secondProject ? app.firstProject : app.secondProject;
    if (other == &doc) return nullptr;
    if (other->project.koorType != doc.project.koorType) return nullptr;
    return other;
}

bool CopyPointToOtherProject(CKuvoDoc& doc, int index) {
    CKuvoDoc* other = OtherProject(doc);
    if (!other || index < 0 || index >= doc.project.Count()) return false;
    // The coordinates are copied unchanged, which is why both projects must share koorType.
    oPunkt p = doc.project.Points()[static_cast<std::size_t>(index)];
    p.ref = -1;  // a link into this project means nothing over there
    other->project.AddPoint(p, -1);
    other->SetModified();
    return true;
}

void CentreAtScale(CViewTransform& view, CFlaeche& project, oSettings& settings, int newIndex, double cx, double cy) {
    // At the automatic scale the table says -1; the scale the frame shows is
    // the one the user sees and means.
    double current = ScaleEntry(settings.Masstab);
    // At the automatic scale the view's own denominator is used, or failing that its current
    // scale.
    if (current <= 0) current = view.scaleDenominator > 0 ? view.scaleDenominator : view.CurrentScale();
    const double wanted = ScaleEntry(newIndex);
    // Example: from 1:10,000 to 1:1,000 gives f = 0.1, so the window's sides shrink to a tenth; an
    // unknown scale on either side keeps the size (f = 1).
    const double f = current > 0 && wanted > 0 ? wanted / current : 1.0;
    CentreWindow(view, project, cx, cy, f);
    view.shiftX = view.shiftY = 0;
    settings.Masstab = newIndex;
}

void CentreWindow(CViewTransform& view, CFlaeche& project, double x, double y, double factor) {
    // Half sides are scaled by factor: a window 200 units wide with factor 0.5 becomes x - 50 to x
    // + 50.
    const double hx = (view.winMaxX - view.winMinX) / 2 * factor, hy = (view.winMaxY - view.winMinY) / 2 * factor;
    view.winMinX = project.minX = x - hx;
    view.winMaxX = project.maxX = x + hx;
    view.winMinY = project.minY = y - hy;
    view.winMaxY = project.maxY = y + hy;
}

void CentreOn(CViewTransform& view, CFlaeche& project, double x, double y) {
    CentreWindow(view, project, x, y);
    view.shiftX = view.shiftY = 0;
}

bool InMiddleOfWindow(const CViewTransform& view, double x, double y) {
    int px, py;
    if (!view.WorldToScreen(x, y, px, py)) return false;
    const oRect& fr = view.frameRect;
    // A fifth of the frame on each side is margin: in a frame 1000 pixels wide, px must lie
    // between left + 200 and right - 200.
    const double mx = 0.2 * fr.Width(), my = 0.2 * fr.Height();
    return px >= fr.left + mx && px <= fr.right - mx && py >= fr.top + my && py <= fr.bottom - my;
}

bool KeepInView(CViewTransform& view, CFlaeche& project, double x, double y) {
    // Without a window there is nothing to keep the point in, so nothing moves.
    if (!view.WindowSet() || InMiddleOfWindow(view, x, y)) return false;
    CentreWindow(view, project, x, y);
    return true;
}

void ToggleFollow(std::string& followName, std::string_view name) {
    if (followName == name)
        followName.clear();
    else
        followName = std::string(name);
}

std::string DeletePointQuestion(const CFlaeche& project, int index) {
    if (index < 0 || index >= project.Count()) return std::string();
    const oPunkt& p = project.Points()[static_cast<std::size_t>(index)];
    // The code is preferred to the name here, the reverse of the web map label.
    return "Punkt '" + (p.code.empty() ? p.name.str() : p.code.str()) + "' l\xF6schen?";
}

bool DeletePoint(CKuvoDoc& doc, int index) {
    CFlaeche& f = doc.project;
    if (index < 0 || index >= f.Count()) return false;
    // The snapshot precedes the removal so the undo copy still holds the point.
    doc.TakeUndoSnapshot("Punkt l\xF6schen");
    // The bulk removal keeps diffStart and the comparison links on their points.
    std::vector<char> remove(f.Points().size(), 0);
    remove[static_cast<std::size_t>(index)] = 1;
    f.RemovePoints(remove);
    // Relinking and recomputing come after the removal, since every point after the deleted one
    // has moved down one index.
    LinkComparisonSet(f);
    f.Recompute(Remeasure::kFigures);
    doc.SetModified();
    return true;
}

bool StoreEditedPoint(CFlaeche& project, int index, const oPunkt& record) {
    if (index < 0 || index >= project.Count()) return false;
    // Only a stored area point is replaced; any other stored type leaves the project unchanged and
    // returns false, whatever the record holds.
    if (project.Points().Record(static_cast<std::size_t>(index)).type != kTypeAreaPoint) return false;
    oPunkt stored = record;
    // Out-of-range neighbours count as no hole point, so the first and last points are never
    // turned into one.
    auto subtraction = [&](int i) {
        return i >= 0 && i < project.Count() &&
               project.Points().Record(static_cast<std::size_t>(i)).type == kTypeSubtraction;
    };
    // Only an area point inside a hole's run, which splits the hole in two,
    // joins it. The corner before a hole and its copy after it have one
    // neighbour in the hole and close the field's ring around it: as hole
    // points they would tear the field apart.
    if (record.type == kTypeAreaPoint && subtraction(index - 1) && subtraction(index + 1))
        stored.type = kTypeSubtraction;
    project.SetPoint(index, stored);
    return true;
}

std::string WebMapUrlOfPoint(const CFlaeche& project, int index) {
    if (index < 0 || index >= project.Count()) return std::string();
    const oPunkt& p = project.Points()[static_cast<std::size_t>(index)];
    // The label falls back from name to code to "A", so the address never gets an empty label.
    const std::string label = !p.name.empty() ? p.name.str() : !p.code.empty() ? p.code.str() : "A";
    return WebMapUrlAt(project.koorType, project.meridian, p.x, p.y, label);
}

std::string WebMapUrlOfPosition(const CFlaeche& project, double x, double y) {
    return WebMapUrlAt(project.koorType, project.meridian, x, y, "Mausposition");
}

}  // namespace kuvo
