#include "analysis/ReviewPage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextFileWriter.h"
#include "rdkit/RdkitLayout.h"

namespace korvane {

namespace {

constexpr const char* kStyle = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 16px; color: #222; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.summary { margin: 0 0 16px 0; color: #555; }
section { border-top: 1px solid #ccc; padding: 8px 0; }
h2 { font-size: 15px; margin: 4px 0 8px 0; }
div.row { display: flex; flex-wrap: wrap; gap: 10px; }
figure { margin: 0; border: 1px solid #ddd; border-radius: 4px; padding: 4px; width: %WIDTH%px; }
figure.kept { border-color: #2a7; box-shadow: 0 0 0 1px #2a7; }
figure img { display: block; }
figcaption { font-size: 12px; line-height: 1.35; overflow-wrap: anywhere; }
figcaption b { font-size: 13px; }
span.kept { color: #2a7; font-weight: bold; }
p.more { color: #a40; font-weight: bold; }
</style>
)";

// Two decimals are what a reader compares; the tables keep every digit.
std::string DistanceText(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", distance);
  return text;
}

}  // namespace

std::string HtmlText(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

void WriteReviewPage(const std::string& path, SdfFile& sdf, const DuplicateGroups& groups,
                     const PairTableSource& source, const ReviewPageOptions& options,
                     ProgressSink* progress) {
  // The members of each group, groups in order of their first compound.
  std::map<std::int32_t, std::vector<std::int32_t>> members;
  for (std::int32_t k = 1; k <= groups.CompoundCount(); ++k) {
    const std::int32_t group = groups.GroupOf(k);
    if (group != 0 && (members.count(group) != 0 ||
                       static_cast<std::int32_t>(members.size()) < options.maxGroups)) {
      members[group].push_back(k);
    }
  }
  const std::int32_t shown = static_cast<std::int32_t>(members.size());
  const std::int32_t left = groups.GroupCount() - shown;

  RdkitLayout layout;
  TextFileWriter out(path);
  std::string style = kStyle;
  style.replace(style.find("%WIDTH%"), 7, std::to_string(options.pictureWidth));
  out.Write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
            HtmlText("Duplicates in " + options.title) + "</title>\n" + style +
            "</head>\n<body>\n<h1>" + HtmlText("Duplicates in " + options.title) +
            "</h1>\n<p class=\"summary\">" +
            HtmlText(std::to_string(groups.CompoundCount()) + " records, " + options.rule + ": " +
                     std::to_string(groups.PairCount()) + " pairs in " +
                     std::to_string(groups.GroupCount()) + " groups. The first compound of " +
                     "each group (framed) is the one clean --keep-first keeps.") +
            "</p>\n");
  std::int32_t done = 0;
  for (const auto& [group, compounds] : members) {
    std::string html = "<section id=\"group-" + std::to_string(group) + "\">\n<h2>Group " +
                       std::to_string(group) + " &middot; " + std::to_string(compounds.size()) +
                       " compounds</h2>\n<div class=\"row\">\n";
    for (std::int32_t k : compounds) {
      std::vector<std::string> lines = sdf.ReadMolBlock(k);
      const std::string title = lines.empty() ? std::string() : lines.front();
      if (options.layout2d) {
        std::vector<std::string> laidOut;
        std::string problem;
        if (layout.Layout(lines, laidOut, problem))
          lines = std::move(laidOut);
      }
      const std::string picture = options.picture
                                      ? options.picture(lines, options.pictureWidth,
                                                        options.pictureHeight)
                                      : std::string();
      html += std::string("<figure") + (k == group ? " class=\"kept\"" : "") +
              "><img alt=\"compound " + std::to_string(k) + "\" width=\"" +
              std::to_string(options.pictureWidth) + "\" height=\"" +
              std::to_string(options.pictureHeight) + "\" src=\"" + HtmlText(picture) +
              "\">\n<figcaption><b>" + std::to_string(k) + "</b> " + HtmlText(title);
      if (source.property)
        html += "<br>" + HtmlText(options.propertyName + ": " + source.property(k));
      html += k == group ? "<br><span class=\"kept\">kept</span>"
                         : "<br>distance " + DistanceText(source.distance(group, k));
      if (source.relation && k != group)
        html += "<br>" + HtmlText(source.relation(group, k));
      html += "</figcaption></figure>\n";
    }
    html += "</div>\n</section>\n";
    out.Write(html);
    if (progress)
      progress->Step(ProgressPercent(++done, shown));
  }
  if (left > 0) {
    out.Write("<p class=\"more\">" +
              HtmlText(std::to_string(left) + (left == 1 ? " more group" : " more groups") +
                       " not shown (--max-groups " + std::to_string(options.maxGroups) + ").") +
              "</p>\n");
  }
  if (groups.GroupCount() == 0)
    out.Write("<p>No duplicates.</p>\n");
  out.Write("</body>\n</html>\n");
  out.Commit();
}

}  // namespace korvane
