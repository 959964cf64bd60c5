#pragma once
// The app's look, named once: its colours, the fonts its screens repeat and
// the metrics every screen lays out against. Screens and cells take their
// colours and recurring fonts from here instead of typing the values.

#include "kit/ui/View.h"

#include <QColor>
#include <QFont>

namespace ui::theme {

// ---- Colours ----
// The app's pink: navigation bar, selected tab, marks and main buttons.
inline QColor accent() { return kit::rgb(225, 87, 133); }
// The green of chosen segments and of a chosen row's fill.
inline QColor accentGreen() { return kit::rgb(0, 177, 165); }
inline QColor selectedFill() { return kit::rgb(201, 231, 229); }

// Greys from darkest to lightest.
inline QColor textDark() { return kit::rgb(51, 51, 51); }         // alert messages
inline QColor textStrong() { return kit::rgb(61, 61, 61); }       // arrow rows' titles
inline QColor textMedium() { return kit::rgb(105, 105, 105); }    // names in lists
inline QColor grey() { return kit::rgb(157, 157, 157); }          // secondary text, idle tabs
inline QColor lightGrey() { return kit::rgb(201, 201, 201); }     // field borders, tips
inline QColor hairline() { return kit::rgb(231, 232, 234); }      // unchosen boxes' borders
inline QColor paleGrey() { return kit::rgb(241, 241, 241); }      // page background, row lines
inline QColor panelGrey() { return kit::rgb(245, 245, 245); }     // side panels
inline QColor alertBackground() { return kit::rgb(248, 248, 248); }
inline QColor alertLine() { return kit::rgb(219, 219, 224); }      // between alert buttons
inline QColor panelBorder() { return kit::rgb(232, 231, 231); }    // side panels' frame
inline QColor rowLine() { return kit::rgb(238, 238, 238); }        // side panels' row lines
inline QColor choiceBackground() { return kit::rgb(235, 237, 240); }  // grids of choices
inline QColor cardPageBackground() { return kit::rgb(235, 237, 240); } // pages of cards and forms (news, patients)
inline QColor cardGap() { return kit::rgb(239, 241, 243); }            // bar under a card's text
inline QColor formBackground() { return kit::rgb(235, 237, 240); }     // behind the account forms
inline QColor fieldPanelBorder() { return kit::rgb(215, 215, 215); }   // account forms' field panels
inline QColor hintText() { return kit::rgb(153, 153, 153); }           // account forms' hints and tips
// A chosen patient card.
inline QColor chosenCardFill() { return kit::rgb(207, 222, 239); }
inline QColor chosenCardBorder() { return kit::rgb(151, 164, 195); }
// Doctor cards: their fill, and the thin lines of card frames and timetables.
inline QColor doctorCardFill() { return kit::rgb(240, 240, 240); }
inline QColor thinLine() { return kit::rgb(220, 220, 220); }
// The bar over a group of rows (department groups) and a timetable's head row.
inline QColor sectionHeaderFill() { return kit::rgb(240, 240, 240); }
inline QColor timetableHeadFill() { return kit::rgb(235, 235, 235); }
// Patient cards and forms.
inline QColor nameText() { return kit::rgb(30, 30, 30); }              // a patient's name on a card
inline QColor chooserText() { return kit::rgb(50, 50, 50); }           // a picker button's choice
inline QColor valueText() { return kit::rgb(60, 60, 60); }             // values beside captions
inline QColor tipText() { return kit::rgb(120, 120, 120); }            // tips under a form
inline QColor countText() { return kit::rgb(128, 128, 128); }          // a list's count line
inline QColor formCaption() { return kit::rgb(140, 140, 140); }        // a form row's caption
inline QColor captionText() { return kit::rgb(150, 150, 150); }        // a card's captions, an empty list's text
inline QColor fieldTitle() { return kit::rgb(170, 170, 170); }         // titles inside input boxes
inline QColor cardBorder() { return kit::rgb(215, 215, 215); }         // a patient card's frame
inline QColor pressedCardFill() { return kit::rgb(253, 238, 243); }    // a pressed patient card
// The home page's tiles: their frames and titles.
inline QColor tileBorder() { return kit::rgb(235, 237, 240); }
inline QColor tileTitle() { return kit::rgb(80, 80, 80); }
// Values beside a caption in the hospital menu (its introduction).
inline QColor captionValue() { return kit::rgb(137, 137, 137); }
// Alert buttons' text.
inline QColor systemBlue() { return kit::rgb(0, 122, 255); }
// The dimming behind an alert, and the progress view's box.
inline QColor dimming() { return kit::rgb(0, 0, 0, 0.4); }
inline QColor progressBackground() { return kit::rgb(0, 0, 0, 0.8); }

// ---- Fonts (point sizes the screens repeat) ----
inline QFont navigationTitleFont() { return kit::systemFont(19); }
inline QFont tabTitleFont() { return kit::systemFont(11); }
inline QFont titleFont() { return kit::boldSystemFont(17); }       // alert and row titles
inline QFont nameFont() { return kit::systemFont(16); }        // names on cards
inline QFont bodyFont() { return kit::systemFont(15); }
inline QFont boldBodyFont() { return kit::boldSystemFont(15); }    // buttons, progress texts
inline QFont smallFont() { return kit::systemFont(14); }
inline QFont boldSmallFont() { return kit::boldSystemFont(14); }
inline QFont detailFont() { return kit::systemFont(13); }
inline QFont sectionHeaderFont() { return kit::systemFont(17); }   // the bar over a group of rows
inline QFont personNameFont() { return kit::boldSystemFont(19); }  // a doctor's name on a card
inline QFont mainButtonFont() { return kit::boldSystemFont(17); }  // a form's main button
inline QFont barButtonFont() { return kit::systemFont(16); }       // text buttons on the navigation bar
inline QFont captionFont() { return kit::systemFont(12); }          // small tiles' titles, greetings
inline QFont cardNameFont() { return kit::systemFont(20); }         // the name on a hospital card

// ---- Metrics ----
// Where a screen's content starts: the status bar and the navigation bar.
inline constexpr double kTopBarHeight = 64;

} // namespace ui::theme
