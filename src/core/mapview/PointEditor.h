#pragma once
// The point dialog without its window: which texts each field shows, what
// the typed texts do to the point, stepping and searching through the
// project, deleting a point and setting a new one off from it. The window
// only copies texts in and out. Texts are code page 1252.
#include <string>
#include <string_view>
#include <vector>

#include "doc/KuvoDoc.h"
#include "geodesy/CoordText.h"
#include "model/Punkt.h"

namespace kuvo {

struct oPointTypeEntry {
    int type;
    std::string name;
};

// Every field of the dialog as text. Apply reads back the editable ones:
// name, code, x, y, height, date, time and typeEntry.
struct oPointFields {
    std::string title;
    std::string name, code;
    std::string xLabel, yLabel, x, y;
    std::string height;
    std::string date, time;
    std::string sats, pdop, mode, accuracy;
    std::vector<oPointTypeEntry> types;
    int typeEntry = -1;  // -1: nothing selected (the point's type is none of the table)
    bool geocaching = false;
    bool formsEnabled = false;  // the coordinate form matters in geographic projects only
};

struct oApplyResult {
    bool changed = false;  // the stored point differs from what it was
    std::string warning;   // told to the user; empty when all was read
};

// "GeoCaching" is for cache types with a waypoint code to look up.
bool GeocachingEnabled(int type, std::string_view codeText);

class CPointEditor {
public:
    // number: 1-based position of the point in the project.
    CPointEditor(CKuvoDoc& doc, int number);

    int Number() const { return number_; }
    int Index() const { return number_ - 1; }
    // The point as the dialog holds it: a copy of the stored one, with what
    // the last Apply wrote.
    const oPunkt& Record() const { return record_; }
    KoordSystem System() const { return system_; }
    bool Geographic() const { return system_ == kGeographic; }
    DialogGeoForm Form() const { return form_; }
    bool Deleted() const { return deleted_; }
    // Whether the dialog still shows the point it was opened on and deleted
    // nothing, so that its record may be stored back there.
    bool StillShows(int number) const { return !deleted_ && number_ == number; }

    // The texts of the shown point.
    const oPointFields& Shown() const { return shown_; }
    // Shows the stored point at number (clamped to the project).
    void ShowPoint(int number);
    // Rewrites the texts in another coordinate form.
    void SetForm(DialogGeoForm form);

    // Writes the fields into the record and the record into the project.
    // A field whose text is still the one shown leaves its value alone, so
    // that confirming the dialog moves nothing by the rounding of a text.
    // An unreadable date or time keeps the point's time and says so.
    oApplyResult Apply(const oPointFields& typed);

    void First() { ShowPoint(1); }
    void Previous() { ShowPoint(number_ > 1 ? number_ - 1 : 1); }
    void Next() { ShowPoint(number_ < doc_.project.Count() ? number_ + 1 : number_); }
    void Last() { ShowPoint(doc_.project.Count()); }

    // Shows the next point after the shown one, wrapping around, whose
    // name, code, type name or height contains the text (any letter case).
    // Says "Nichts gefunden!" and returns false when none does.
    bool Search(std::string_view text);

    // Removes the shown point (undo copy, relinked, recomputed) and shows the
    // one now at its number, or the new last one. False when the project is
    // left empty and there is nothing to show.
    bool Delete();

    // A new point at distance metres in direction degrees (clockwise from
    // north) from the shown one, a copy of its record otherwise; a short name
    // becomes its code, a long one its name. Added as the project adds
    // points; false when no point is shown.
    bool Project(double distance, double direction, std::string_view name);

    // "Projektion"'s proposal for the new point's name.
    static std::string ProjectionName(std::string_view nameText) { return std::string(nameText) + ".1"; }

private:
    oPointFields Texts() const;

    CKuvoDoc& doc_;
    int number_ = 1;
    oPunkt record_;
    KoordSystem system_;
    DialogGeoForm form_;
    bool deleted_ = false;
    oPointFields shown_;
};

}  // namespace kuvo
