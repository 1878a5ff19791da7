#pragma once
// What the map's context menu and the point dialog do to the project and
// the view: set points, centre, follow, copy to the other project, delete.
// The window asks and shows; the work happens here.
#include <string>
#include <string_view>

#include "base/Settings.h"
#include "doc/KuvoDoc.h"
#include "mapview/ViewTransform.h"
#include "model/Flaeche.h"

namespace kuvo {

// Context menu 184.
enum PointCommandId : int {
    kCmdSetPoint = 36040,       // "Punkt setzen"
    kCmdSetAreaPoint = 36039,   // "Flächenpunkt setzen"
    kCmdNewArea = 36043,        // "neue Fläche anfangen"
    kCmdSetLinePoint = 36041,   // "Linienpunkt setzen"
    kCmdNewLine = 36042,        // "neue Linie anfangen"
    kCmdCopyToOther = 36053,    // "in anderes Projekt kopieren"
    kCmdCentre1000 = 36087,     // "zentrieren 1:1.000"
    kCmdCentre10000 = 36088,    // "zentrieren 1:10.000"
    kCmdCentre100000 = 36089,   // "zentrieren 1:100.000"
    kCmdCentre1000000 = 36090,  // "zentrieren 1:1.000.000"
    kCmdFollow = 36098,         // "Punkt folgen"
    kCmdWebMap = 36047,         // "zeige in Google Maps"
    kCmdEditPoint = 36044,      // "Bearbeiten"
    kCmdDeletePoint = 36045,    // "Löschen"
    kCmdSearch = 36097,         // "Suchen"
    kCmdConfiguration = 36005,  // "Konfiguration"
};

struct oContextMenuItem {
    int id;            // 0: separator
    const char* text;  // code page 1252
};
// The items of menu 184 in their order.
extern const oContextMenuItem kContextMenuItems[16];

// The scale index a centring command sets (10, 14, 17, 20), -1 for other ids.
int CentreScaleIndex(int commandId);
// The point type a setting command gives its point, -1 for other ids.
int NewPointType(int commandId, const oSettings& settings);

// Whether a click at (x, y) may make a point or centre there: not at the
// world scale of a geographic map beyond longitude +-180.
bool ClickOnWorld(const CViewTransform& view, double x);

// The new point of a setting command: at the hit point (its x, y and
// height) or at (x, y) with height 0; named by its number, fixed solution,
// the time now.
oPunkt NewPointAt(const CFlaeche& project, int type, const oPunkt* hit, double x, double y);
// Runs a setting command: an undo step first for "neue Fläche"/"neue Linie",
// then the point is appended and the document marked modified. hit is the
// point under the mouse (-1 none). Returns false when nothing was set.
bool SetPointCommand(CKuvoDoc& doc, int commandId, int hit, double x, double y, const CViewTransform& view);

// The project that "in anderes Projekt kopieren" copies into: the first
// project when doc is the second, else the second; nullptr when only one is
// open or the two do not share the coordinate system.
CKuvoDoc* OtherProject(CKuvoDoc& doc);
bool CopyPointToOtherProject(CKuvoDoc& doc, int index);

// Centres the window at (cx, cy) at scale index newIndex, keeping the page's
// proportions: the sides change by new/current denominator (the automatic
// scale counts with the denominator it shows). The project extent takes the
// window, the shifts go, Masstab = newIndex. The caller stores the settings
// and repaints.
void CentreAtScale(CViewTransform& view, CFlaeche& project, oSettings& settings, int newIndex, double cx, double cy);
// Centres the window on (x, y) with its sides times factor and copies it
// into the project extent; pending shifts stay.
void CentreWindow(CViewTransform& view, CFlaeche& project, double x, double y, double factor = 1.0);
// Keeps the window's size and centres it on (x, y), likewise into the
// project extent, the shifts cleared.
void CentreOn(CViewTransform& view, CFlaeche& project, double x, double y);

// Whether (x, y) lies in the middle of the window shown: not closer to an
// edge of the map frame than a fifth of its width or height.
bool InMiddleOfWindow(const CViewTransform& view, double x, double y);
// "Punkt folgen" and "Position folgen": a position outside the middle of
// the window gets the window centred on it, the window's size kept (the
// project extent takes it too). False, changing nothing, when it was in the
// middle or no window is set yet.
bool KeepInView(CViewTransform& view, CFlaeche& project, double x, double y);

// "Punkt folgen": follows the name, or stops following when it is followed.
void ToggleFollow(std::string& followName, std::string_view name);

// "Löschen": the question for point index ("Punkt '%s' löschen?" with its
// code, or its name without one).
std::string DeletePointQuestion(const CFlaeche& project, int index);
// Removes the point with an undo copy, relinks the comparison set,
// recomputes and marks the document modified.
bool DeletePoint(CKuvoDoc& doc, int index);

// After "Bearbeiten" ended with OK: the record as the dialog left it
// replaces a type-0 point. Between two subtraction points it becomes one
// (it would split that hole); a corner before or after a hole stays an area
// point, so a name, code or height edit never tears the field apart. Only
// when the dialog still showed point index and deleted nothing; returns
// whether a record was stored.
bool StoreEditedPoint(CFlaeche& project, int index, const oPunkt& record);

// The web map address of the point (its name, else code, else "A") or of a
// mouse position ("Mausposition").
std::string WebMapUrlOfPoint(const CFlaeche& project, int index);
std::string WebMapUrlOfPosition(const CFlaeche& project, double x, double y);

}  // namespace kuvo
