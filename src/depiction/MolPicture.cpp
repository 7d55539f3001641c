/*
 * Draws a MOL block off screen and returns the picture as PNG bytes in memory, with a base64
 * helper for embedding such bytes in text.
 */
#include "depiction/MolPicture.h"

#include <QBuffer>
#include <QByteArray>

#include "depiction/TMolDrawing.h"

namespace korvane {

std::string MolPicturePng(const std::vector<std::string>& lines, int width, int height,
                          MessageSink& messages) {
  TMolDrawing drawing;
  // Set before loading, so that messages from the parse reach the caller's sink.
  drawing.SetMessageSink(&messages);
  drawing.UseWindowSettings();
  drawing.LoadFromLines(lines);
  drawing.RebuildBuffer(width, height);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  drawing.Buffer().save(&buffer, "PNG");
  // Built with an explicit length, since PNG data contains zero bytes.
  return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

std::string Base64(std::string_view bytes) {
  const QByteArray encoded =
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace korvane
