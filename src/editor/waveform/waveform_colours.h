#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_COLOURS_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_COLOURS_H_

#include <QColor>

namespace tw::waveform_colours {

// The waveform's colour tells the DJ which part of the song a stretch belongs to: the warm
// pale intro, the cool pale break, their loops a shade deeper, the muted stretch black.
inline const QColor kBackground(0, 0, 0);
inline const QColor kIntroLoop(220, 220, 150);
inline const QColor kIntro(255, 255, 204);
inline const QColor kBreakLoop(137, 255, 255);
inline const QColor kMute(0, 0, 0);
inline const QColor kBreak(204, 255, 255);
inline const QColor kSkip(250, 250, 250);
inline const QColor kDefault(75, 243, 167);
inline const QColor kCentreLine(90, 202, 139);
inline const QColor kSeparator(70, 70, 70);
inline const QColor kMarkerLine(255, 150, 0);
inline const QColor kFadeLine(128, 128, 128);
inline const QColor kLabelText(0, 0, 0);
inline const QColor kLabelBackground(255, 255, 204);
inline const QColor kCursor(255, 255, 0);
// XORed over the picture: inverts it nearly fully, and a second XOR restores it exactly.
inline const QColor kSelection(248, 248, 255);
inline const QColor kPlayLine(192, 192, 192);
// The analysis's beat grid across the separator: the bars' first beats brighter and taller,
// so a grid off the music stands out against the waveform's attacks.
inline const QColor kGridBeat(150, 150, 255);
inline const QColor kGridDownbeat(255, 80, 255);

}  // namespace tw::waveform_colours

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_COLOURS_H_
