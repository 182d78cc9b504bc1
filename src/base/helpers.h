#pragma once
// Small routines shared by every window: the message boxes, fixed-width text helpers used
// by the placement and dish memos, rack row letters, screen-proportional sizes and file helpers.

#include <QString>

class QFile;

// Warning box titled "Vintrelo" with one OK button. When n is not 0 and the catalogue holds
// message n in the current language, that text is shown; otherwise `text`.
void err(const QString& text, int n);
// Information box titled "Vintrelo" with one OK button: what was done, nothing wrong.
void inform(const QString& text);
// Yes/No question titled "Vintrelo" ("Oui"/"Non" in French); 6 for yes, 7 for no.
int confirm(const QString& text);
inline constexpr int confirm_yes = 6;
inline constexpr int confirm_no = 7;

// `text` padded on the right with blanks to n characters, or cut to its first n.
QString longueur(const QString& text, int n);
// n blanks; empty when n <= 0.
QString spaces(int n);
// Row number as two letters when affiche_letter is true ("1" -> "A ", "27" -> "AA").
QString ligne_aa(const QString& row);
// Inverse of ligne_aa, as at least two digits ("AA" -> "27"), when affiche_letter is true.
QString ligne_1(const QString& letters);
// The trimmed number written back with a leading blank when it is 9 or less (" 7", "12").
QString deuxcar(const QString& number);
// A size designed for an 800-pixel-wide screen, scaled to the actual screen width.
int scale(int a);
// Currency symbol of the user's regional settings.
QString new_devise();
// A unit price in whole cents. Prices are stored in single precision (19.99 reads back as
// 19.9899997...): a total of price x quantity over many bottles adds each price in cents, so
// 120,000 bottles at 19.99 come to 2,398,800.00 and not 2,398,799.97.
qint64 priceCents(double unitPrice);
// A total of unit prices times bottles, each price counted in whole cents as priceCents does.
// Kept in the widest floating type rather than in an integer: exact to the cent far beyond any
// cellar's value, and never overflowing whatever price a price holds (single precision, up to
// about 3.4e38) and whatever the quantities.
class PriceTotal {
public:
    void add(double unitPrice, double quantity);
    // Cents already totalled elsewhere (the database's sums of rounded prices).
    void addCents(long double cents) { cents_ += cents; }
    static PriceTotal fromCents(long double cents) {
        PriceTotal t;
        t.cents_ = cents;
        return t;
    }
    void add(const PriceTotal& other) { cents_ += other.cents_; }
    // In currency units.
    double value() const { return double(cents_ / 100.0L); }

private:
    long double cents_ = 0;
};

// The per-user application-data folder (the roaming application-data folder of the design);
// empty when the system does not know one.
QString GetSpecialFolder();
// Renames (moves) a file or folder; never fails loudly.
void RenameDir(const QString& source, const QString& target);
// Deletes a folder and its contents; true when it is gone.
bool DelDir(const QString& folder);
// The path without the separators ("/" or "\\") that end it; a lone separator (the root) stays.
QString withoutTrailingSeparator(QString path);
// Deletes the file when it exists; does nothing otherwise.
void efface(const QString& path);
// Opens the text file for reading; false instead of an error when it cannot.
bool ouvre(QFile& file);
