/*
 * Turns the relation that keys_ finds between two records into the text, colour and tooltip of a
 * QLabel. Show sets all three afresh for each pair it labels, while a pair of the same structure
 * ends in Hide.
 */
#include "app/RelationLabel.h"

#include <QLabel>

#include "analysis/PairRelation.h"

namespace korvane {

RelationLabel::RelationLabel(QLabel* label) : label_(label) {
  label_->setVisible(false);
}

RelationLabel::~RelationLabel() = default;

void RelationLabel::Show(std::int32_t compound, std::int32_t duplicate, const BlockReader& read) {
  const PairRelation relation = keys_.Of(compound, duplicate, read);
  QString text;
  QString colour;
  // Stays empty for kinds without a remark, so setToolTip below also clears the previous pair's
  // tip.
  QString tip;
  switch (relation.kind) {
    case RelationKind::Stereoisomers:
      text = "STEREOISOMER";
      colour = "#ff9f1c";
      // Zero gives no tip, 1 names the compound and another value the duplicate: with records 12
      // and 40, a value of 2 gives "Stereo undefined in 40".
      if (relation.undefinedIn != 0) {
        tip =
            QString("Stereo undefined in %1").arg(relation.undefinedIn == 1 ? compound : duplicate);
      }
      break;
    case RelationKind::Isotopologues:
      text = "ISOTOPOLOGUE";
      colour = "#2ec4f0";
      break;
    case RelationKind::SaltForms:
      text = "SALT FORM";
      colour = "#9bde7e";
      if (relation.chargesDiffer)
        tip = "One parent; the salts or solvents differ, and the charges too";
      break;
    case RelationKind::ChargeForms:
      text = "CHARGE FORM";
      colour = "#c3a6ff";
      break;
    case RelationKind::Tautomers:
      text = "TAUTOMER";
      colour = "#ffd166";
      if (relation.saltsDiffer)
        tip = "One canonical tautomer; the salts differ too";
      break;
    case RelationKind::Other:
      text = "OTHER STRUCTURE";
      colour = "#ff4d6d";
      break;
    case RelationKind::Unknown:
      text = "UNKNOWN";
      colour = "#bbbbbb";
      tip = "RDKit cannot read one of the two structures, or one has no atoms";
      break;
    case RelationKind::Same:
      // Returning here matters: the lines after the switch would make the label visible again.
      Hide();
      return;
  }
  label_->setText(text);
  label_->setToolTip(tip);
  label_->setStyleSheet("QLabel { color: black; background: " + colour +
                        "; padding: 1px 4px; font-weight: bold; }");
  // Measured after text and style are set, since the padding and bold face count towards the size.
  label_->adjustSize();
  label_->setVisible(true);
}

void RelationLabel::Hide() {
  label_->setVisible(false);
  label_->clear();
  label_->setToolTip(QString());
}

void RelationLabel::Forget() {
  keys_.Forget();
  Hide();
}

}  // namespace korvane
