/*
 * Builds the "Meßpunkt" window around a CPointEditor, which owns the current point and its text
 * fields. Show copies the editor's Shown fields into the widgets and highlights the point on the
 * map. Typed copies the widget texts back over those fields, and OnSet and OnOk pass the result to
 * Apply. The step buttons, search, delete, form choice and projection each call the editor first
 * and then redraw from it. The view is optional: without it, centring and following are disabled
 * and no map repaint or highlight happens.
 */
#include "dialogs/DlgMesspunkt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/GuiText.h"
#include "app/WebPage.h"
#include "dialogs/DlgProjection.h"
#include "doc/KuvoDoc.h"
#include "doc/WebLinks.h"
#include "view/KuvoView.h"

namespace kuvo {

namespace {

// Input limits for name, code, date and time. setMaxLength also cuts text that Show puts in with
// setText, so a longer stored value is shown shortened.
constexpr int kNameChars = 79;
constexpr int kCodeChars = 9;
constexpr int kDateChars = 10;
constexpr int kTimeChars = 8;

QPushButton* Button(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    // Enter belongs to "Suchen", whichever button was pressed last.
    b->setAutoDefault(false);
    return b;
}

// Read-only value for the GPS quality rows. It can be selected with the mouse for copying but not
// edited, and Typed never reads it back.
QLabel* ValueText(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setMinimumWidth(80);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

CDlgMesspunkt::CDlgMesspunkt(CKuvoDoc& doc, CKuvoView* view, int number, QWidget* parent)
    : QDialog(parent), doc_(doc), view_(view), editor_(doc, number), openWebPage_(OpenWebPage) {
    // A placeholder only: Show, called at the end of the constructor, replaces the title with
    // f.title.
    setWindowTitle(QStringLiteral("Meßpunkt"));

    search_ = new QLineEdit(this);
    searchButton_ = new QPushButton(QStringLiteral("Suchen"), this);
    // As the only default button, Enter in any line edit runs OnSearch. Button() keeps the other
    // buttons from taking Enter.
    searchButton_->setDefault(true);
    name_ = new QLineEdit(this);
    name_->setMaxLength(kNameChars);
    follow_ = Button("Folgen", this);
    code_ = new QLineEdit(this);
    code_->setMaxLength(kCodeChars);
    geocaching_ = Button("GeoCaching", this);
    type_ = new QComboBox(this);
    xLabel_ = new QLabel(this);
    x_ = new QLineEdit(this);
    yLabel_ = new QLabel(this);
    y_ = new QLineEdit(this);
    height_ = new QLineEdit(this);
    date_ = new QLineEdit(this);
    date_->setMaxLength(kDateChars);
    time_ = new QLineEdit(this);
    time_->setMaxLength(kTimeChars);
    time_->setToolTip(QStringLiteral("UT"));
    sats_ = ValueText(this);
    pdop_ = ValueText(this);
    mode_ = ValueText(this);
    accuracy_ = ValueText(this);
    x_->setMinimumWidth(160);
    y_->setMinimumWidth(160);

    auto* fields = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call fills the next grid row: label in column 0, field
    // in column 1, optional button in column 2.
    auto addRow = [&](QWidget* label, QWidget* field, QWidget* button = nullptr) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        if (button) fields->addWidget(button, row, 2);
        ++row;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    addRow(label("Suche:"), search_, searchButton_);
    addRow(label("Name:"), name_, follow_);
    addRow(label("Code:"), code_, geocaching_);
    addRow(label("Art:"), type_);
    addRow(xLabel_, x_);
    addRow(yLabel_, y_);
    addRow(label("Höhe:"), height_);
    addRow(label("Datum:"), date_);
    addRow(label("Zeit:"), time_);

    auto* quality = new QGridLayout;
    quality->addWidget(label("SV:"), 0, 0);
    quality->addWidget(sats_, 0, 1);
    quality->addWidget(label("PDOP:"), 0, 2);
    quality->addWidget(pdop_, 0, 3);
    quality->addWidget(label("Meßart:"), 1, 0);
    quality->addWidget(mode_, 1, 1);
    quality->addWidget(label("Meßgenauigkeit:"), 1, 2);
    quality->addWidget(accuracy_, 1, 3);

    auto* formBox = new QGroupBox(this);
    auto* formLayout = new QVBoxLayout(formBox);
    auto* formGroup = new QButtonGroup(this);
    // The button id k is both the index into forms_ and the int OnForm casts to DialogGeoForm, so
    // this order must match that enum.
    const char* formTexts[3] = {"DD.ddddddd", "DD MM.mmm", "DD MM SS.sss"};
    for (int k = 0; k < 3; ++k) {
        forms_[static_cast<std::size_t>(k)] = new QRadioButton(QString::fromUtf8(formTexts[k]), formBox);
        formGroup->addButton(forms_[static_cast<std::size_t>(k)], k);
        formLayout->addWidget(forms_[static_cast<std::size_t>(k)]);
    }
    formLayout->addStretch();
    connect(formGroup, &QButtonGroup::idClicked, this, &CDlgMesspunkt::OnForm);

    first_ = Button("|<---", this);
    previous_ = Button("<---", this);
    next_ = Button("--->", this);
    last_ = Button("--->|", this);
    centre_ = Button("Zentrieren", this);
    delete_ = Button("Löschen", this);
    projection_ = Button("Projektion", this);
    set_ = Button("Setzen", this);
    ok_ = Button("OK", this);
    cancel_ = Button("Abbrechen", this);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(formBox);
    auto* steps = new QHBoxLayout;
    for (QPushButton* b : {first_, previous_, next_, last_}) steps->addWidget(b);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {centre_, delete_, projection_, set_}) actions->addWidget(b);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok_);
    closing->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(quality);
    layout->addLayout(steps);
    layout->addLayout(actions);
    layout->addLayout(closing);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(searchButton_, &QPushButton::clicked, this, &CDlgMesspunkt::OnSearch);
    connect(follow_, &QPushButton::clicked, this, &CDlgMesspunkt::OnFollow);
    connect(geocaching_, &QPushButton::clicked, this, &CDlgMesspunkt::OnGeocaching);
    // Keeps the GeoCaching button in step with unsaved typing. textEdited fires only on user
    // edits, not on Show's setText, and Show sets the button from f.geocaching itself.
    connect(type_, &QComboBox::activated, this, &CDlgMesspunkt::UpdateGeocaching);
    connect(code_, &QLineEdit::textEdited, this, &CDlgMesspunkt::UpdateGeocaching);
    connect(set_, &QPushButton::clicked, this, &CDlgMesspunkt::OnSet);
    connect(ok_, &QPushButton::clicked, this, &CDlgMesspunkt::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(centre_, &QPushButton::clicked, this, &CDlgMesspunkt::OnCentre);
    connect(delete_, &QPushButton::clicked, this, &CDlgMesspunkt::OnDelete);
    connect(projection_, &QPushButton::clicked, this, &CDlgMesspunkt::OnProjection);
    // Makes one slot per editor move: call the member (First, Previous, Next, Last), then Show.
    // Text typed without Setzen or OK is overwritten by the newly chosen point's fields.
    auto step = [this](void (CPointEditor::*move)()) {
        return [this, move] {
            (editor_.*move)();
            Show();
        };
    };
    connect(first_, &QPushButton::clicked, this, step(&CPointEditor::First));
    connect(previous_, &QPushButton::clicked, this, step(&CPointEditor::Previous));
    connect(next_, &QPushButton::clicked, this, step(&CPointEditor::Next));
    connect(last_, &QPushButton::clicked, this, step(&CPointEditor::Last));

    // Centring and following act on the map.
    centre_->setEnabled(view_ != nullptr);
    follow_->setEnabled(view_ != nullptr);
    search_->setFocus();
    // Show, not the field constructors, fills every widget, so the first point appears the same
    // way as after any step.
    Show();
}

void CDlgMesspunkt::Show() {
    const oPointFields& f = editor_.Shown();
    setWindowTitle(FromCp(f.title));
    name_->setText(FromCp(f.name));
    code_->setText(FromCp(f.code));
    // The type entries come with each point's fields, so the list is rebuilt every time.
    // f.typeEntry then selects one, and -1 leaves none selected.
    type_->clear();
    for (const oPointTypeEntry& e : f.types) type_->addItem(FromCp(e.name));
    type_->setCurrentIndex(f.typeEntry);
    xLabel_->setText(FromCp(f.xLabel));
    yLabel_->setText(FromCp(f.yLabel));
    x_->setText(FromCp(f.x));
    y_->setText(FromCp(f.y));
    height_->setText(FromCp(f.height));
    date_->setText(FromCp(f.date));
    time_->setText(FromCp(f.time));
    sats_->setText(FromCp(f.sats));
    pdop_->setText(FromCp(f.pdop));
    mode_->setText(FromCp(f.mode));
    accuracy_->setText(FromCp(f.accuracy));
    geocaching_->setEnabled(f.geocaching);
    // editor_.Form() indexes forms_ directly, so it must be 0, 1 or 2.
    forms_[static_cast<std::size_t>(editor_.Form())]->setChecked(true);
    for (QRadioButton* b : forms_) b->setEnabled(f.formsEnabled);
    if (view_) view_->HighlightPoint(editor_.Index());
}

oPointFields CDlgMesspunkt::Typed() const {
    // Starting from Shown carries the title, labels, type entries and quality values through
    // unchanged. Only the editable texts and the type index are replaced.
    oPointFields t = editor_.Shown();
    t.name = ToCp(name_->text());
    t.code = ToCp(code_->text());
    t.x = ToCp(x_->text());
    t.y = ToCp(y_->text());
    t.height = ToCp(height_->text());
    t.date = ToCp(date_->text());
    t.time = ToCp(time_->text());
    t.typeEntry = type_->currentIndex();
    return t;
}

void CDlgMesspunkt::UpdateGeocaching() {
    const oPointFields& f = editor_.Shown();
    const int entry = type_->currentIndex();
    // An index outside the list, such as -1 after an empty rebuild, falls back to the record's own
    // type. With two entries and index 1, types[1].type is checked against the typed code.
    const int type = entry >= 0 && entry < static_cast<int>(f.types.size())
                         ? f.types[static_cast<std::size_t>(entry)].type
                         : editor_.Record().type;
    geocaching_->setEnabled(GeocachingEnabled(type, ToCp(code_->text())));
}

void CDlgMesspunkt::OnSearch() {
    // A failed search changes nothing, so the typed fields stay as they are.
    if (editor_.Search(ToCp(search_->text()))) Show();
}

void CDlgMesspunkt::OnSet() {
    // Unlike OnOk, the result is ignored: the document is marked modified anyway. Show then
    // displays what the editor actually kept, including any rejected time.
    editor_.Apply(Typed());
    doc_.SetModified();
    Show();
    if (view_) view_->Repaint();
}

void CDlgMesspunkt::OnOk() {
    const oApplyResult r = editor_.Apply(Typed());
    // Only an actual change marks the document.
    if (r.changed) doc_.SetModified();
    if (!r.warning.empty()) {
        // The time was not taken: the dialog stays open to have it typed again.
        Show();
        if (view_ && r.changed) view_->Repaint();
        return;
    }
    accept();
}

void CDlgMesspunkt::OnCentre() {
    if (view_) view_->CentreOnPoint(editor_.Index());
}

void CDlgMesspunkt::OnFollow() {
    const int i = editor_.Index();
    // The bounds check guards against an index of -1 or past the end. Only the point's name is
    // stored in followName.
    if (view_ && i >= 0 && i < doc_.project.Count())
        view_->followName = doc_.project.Points()[static_cast<std::size_t>(i)].name.str();
}

// Spaces around the code are trimmed before the address is built, so " GC123 " and "GC123" give
// the same page.
void CDlgMesspunkt::OnGeocaching() { openWebPage_(GeocachingUrl(ToCp(code_->text().trimmed()))); }

void CDlgMesspunkt::OnDelete() {
    // Delete reports whether any point remains. The tooltip is hidden before the repaint, and with
    // no points left the view's currentPoint is reset to -1 so no point stays selected.
    const bool anyLeft = editor_.Delete();
    if (view_) {
        view_->HideTooltip();
        if (!anyLeft) view_->currentPoint = -1;
        view_->Repaint();
    }
    // The last point is gone: there is nothing left to show or to store.
    if (!anyLeft) {
        reject();
        return;
    }
    Show();
}

void CDlgMesspunkt::OnForm(int form) {
    // Only x and y are redrawn in the new form. The other typed fields stay, but an x or y typed
    // and not yet applied is replaced by the editor's text.
    editor_.SetForm(static_cast<DialogGeoForm>(form));
    x_->setText(FromCp(editor_.Shown().x));
    y_->setText(FromCp(editor_.Shown().y));
}

void CDlgMesspunkt::OnProjection() {
    // The suggested name is derived from the name as currently typed, not from the stored record.
    CDlgProjection dialog(FromCp(CPointEditor::ProjectionName(ToCp(name_->text()))), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // If Project refuses, both this dialog and the point stay as they were. On success the map is
    // repainted and this dialog closes with accept.
    if (!editor_.Project(dialog.Distance(), dialog.Direction(), ToCp(dialog.Name()))) return;
    if (view_) view_->Repaint();
    accept();
}

}  // namespace kuvo
