// The review pages of `report`: an index of the groups, then each group as a
// row of drawings, split over pages of a stated number of groups.
#include "analysis/ReviewPage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "analysis/PageParts.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextFileWriter.h"

namespace korvane {

namespace {

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the members of a group are to its compound: "2 same, 1 stereoisomers"
// with relations, the largest distance otherwise.
std::string GroupSummary(const std::vector<std::int32_t>& members, std::int32_t group,
                         const KeptGroups& groups, const PairTableSource& source) {
  // Words appear in the order the members first bring them up, as the map alone would sort them:
  // members 4, 9, 12 and 15 of group 4 that are same, stereoisomers and same give "2 same, 1
  // stereoisomers".
  if (source.relation) {
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    for (std::int32_t k : members) {
      if (k == group)
        continue;
      const std::string word = source.relation(group, k);
      // The old count is 0 the first time a word is met, so each word enters the order once.
      if (counts[word]++ == 0)
        order.push_back(word);
    }
    std::string text;
    for (const std::string& word : order)
      text += (text.empty() ? "" : ", ") + std::to_string(counts[word]) + " " + word;
    return text;
  }
  // Outside clusters the similarities are passed over and the distances below decide the text.
  if (source.similarity && groups.AreClusters()) {
    double smallest = 1.0;
    for (std::int32_t k : members) {
      if (k != group)
        smallest = std::min(smallest, source.similarity(group, k));
    }
    return smallest == 1.0 ? "identical descriptors"
                           : "smallest similarity " + TwoDecimals(smallest);
  }
  double largest = 0.0;
  for (std::int32_t k : members)
    largest = std::max(largest, groups.DistanceToGroup(k));
  return largest == 0.0 ? "identical descriptors" : "largest distance " + TwoDecimals(largest);
}

}  // namespace

void WriteReviewPage(const std::string& path, SdfFile& sdf, const KeptGroups& groups,
                     const PairTableSource& source, const ReviewPageOptions& options,
                     ProgressSink* progress) {
  const std::vector<std::vector<std::int32_t>>& all = groups.Groups();
  // The index and the drawings both stop at this count, and what is left over is handed to the
  // foot of each page. A maximum of 0 draws no group but still gives one page.
  const std::size_t shown =
      options.maxGroups < 0 ? all.size()
                            : std::min(all.size(), static_cast<std::size_t>(options.maxGroups));
  const std::size_t left = all.size() - shown;
  // At least 1 in both cases, since the page arithmetic below divides by it.
  const std::size_t perPage =
      path == "-" ? std::max<std::size_t>(shown, 1)
                  : static_cast<std::size_t>(std::max<std::int32_t>(options.groupsPerPage, 1));
  // Rounded up: 120 groups at 50 a page give (120 + 49) / 50 = 3. With no group the division gives
  // 0, raised to 1 so that the summary is still written.
  const std::int32_t pages =
      static_cast<std::int32_t>(std::max<std::size_t>(1, (shown + perPage - 1) / perPage));
  // From a group's place in the list, counted from 0, to its page, counted from 1: at 50 a page,
  // place 49 is on page 1 and place 50 on page 2.
  auto pageOf = [&](std::size_t index) { return static_cast<std::int32_t>(index / perPage) + 1; };

  const std::string head = PageHead("Duplicates in " + options.title, options.pictureWidth);
  const std::string heading = HtmlText("Duplicates in " + options.title);

  // Every group's first line for the index: its compound's title.
  auto titleOf = [&](std::int32_t k) {
    // The index reads one MOL block per listed group; the drawings further down read theirs again,
    // so no block is held in between.
    const std::vector<std::string> block = sdf.ReadMolBlock(k);
    return block.empty() ? std::string() : block.front();
  };

  // Counts across all pages, so progress runs once from start to end and does not restart with
  // each page.
  std::size_t done = 0;
  for (std::int32_t page = 1; page <= pages; ++page) {
    TextFileWriter out(ReviewPagePath(path, page));
    const std::string navigation = PageNavigation(path, page, pages);
    std::string html = head + "<h1>" + heading + "</h1>\n";
    if (page == 1) {
      // The totals cover every group, including those beyond the maximum. The closing clause is
      // left out for exact duplicates, which have no threshold to be within.
      html += "<p class=\"summary\">" +
              HtmlText(std::to_string(groups.CompoundCount()) + " records, " + options.rule +
                       ": " + Plural(all.size(), "group", "groups") + " of " +
                       std::to_string(groups.GroupedCount()) + " compounds; " +
                       std::to_string(groups.RemovedCount()) +
                       " would be removed. Framed compounds are those " + options.keepFirst +
                       " keeps; each group is known by its first compound" +
                       (options.rule == "exact duplicates" ? ""
                        : source.similarity             ? ", every member at least that similar "
                                                          "to it"
                                                        : ", every member within the "
                                                          "distance of it") +
                       ".") +
              "</p>\n";
    }
    html += navigation;
    if (page == 1 && shown > 0) {
      html += "<table class=\"index\" id=\"index\">\n<tr><th>Group</th><th>Title</th>"
              "<th>Compounds</th><th>Kept</th><th>Members</th><th>Page</th></tr>\n";
      for (std::size_t i = 0; i < shown; ++i) {
        const std::vector<std::int32_t>& members = all[i];
        // Any member leads to the group's number, so the first will do; a group must therefore
        // have at least one member. The number is also the compound that the others are compared
        // with.
        const std::int32_t group = groups.GroupOf(members.front());
        const std::size_t kept = static_cast<std::size_t>(
            std::count_if(members.begin(), members.end(), [&](std::int32_t k) {
              return groups.Kept(k);
            }));
        // A group on the first page needs the bare anchor, one on a later page the file name
        // before it. The anchor must match the id given to the group's section below.
        const std::string target = (pageOf(i) == 1 ? std::string()
                                                    : PageFileName(ReviewPagePath(path, pageOf(i)))) +
                                   "#group-" + std::to_string(group);
        html += "<tr><td><a href=\"" + HtmlText(target) + "\">" + std::to_string(group) +
                "</a></td><td>" + HtmlText(titleOf(group)) + "</td><td>" +
                std::to_string(members.size()) + "</td><td>" + std::to_string(kept) + "</td><td>" +
                HtmlText(GroupSummary(members, group, groups, source)) + "</td><td>" +
                std::to_string(pageOf(i)) + "</td></tr>\n";
        // Written out at each MiB or so, which keeps the index of a very large result from piling
        // up in memory.
        if (html.size() >= (1u << 20)) {
          out.Write(html);
          html.clear();
        }
      }
      html += "</table>\n";
    }
    // This must come before the groups, because each of them starts the buffer afresh.
    out.Write(html);

    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < shown && i < first + perPage; ++i) {
      const std::vector<std::int32_t>& members = all[i];
      const std::int32_t group = groups.GroupOf(members.front());
      html = "<section id=\"group-" + std::to_string(group) + "\">\n<h2>Group " +
             std::to_string(group) + " &middot; " + std::to_string(members.size()) +
             " compounds</h2>\n<div class=\"row\">\n";
      for (std::int32_t k : members) {
        const std::vector<std::string> lines = sdf.ReadMolBlock(k);
        const std::string title = lines.empty() ? std::string() : lines.front();
        ReviewPicture picture;
        if (options.picture)
          picture = options.picture(lines, options.pictureWidth, options.pictureHeight);
        const bool kept = groups.Kept(k);
        html += "<figure id=\"compound-" + std::to_string(k) + "\"" +
                (kept ? " class=\"kept\"" : "") + ">";
        html += PictureHtml(picture, "compound " + std::to_string(k), options.pictureWidth,
                            options.pictureHeight);
        // An empty source is the sign that there is no drawing; the figure stays on the page with
        // its caption.
        if (picture.src.empty()) {
          if (options.warning) {
            const std::int64_t line =
                sdf.RecordFirstLine(k) + (picture.line > 0 ? picture.line - 1 : 0);
            options.warning(k, line, picture.problem);
          }
        }
        html += "<figcaption><b>" + std::to_string(k) + "</b> " + HtmlText(title);
        if (source.property) {
          const std::string value = source.property(k);
          html += "<br>" + HtmlText(options.propertyName + ": " + (value.empty() ? "\u2013" : value));
        }
        if (k != group) {
          // With similarities, both numbers are asked of the source for this pair, so its distance
          // function must be set as well; otherwise the distance comes from the groups.
          if (source.similarity) {
            html += "<br>similarity " + TwoDecimals(source.similarity(group, k)) +
                    ", distance " + TwoDecimals(source.distance(group, k)) + " to " +
                    std::to_string(group);
          } else {
            html += "<br>distance " + TwoDecimals(groups.DistanceToGroup(k)) + " to " +
                    std::to_string(group);
          }
          if (source.relation) {
            html += "<br>" + HtmlText(source.relation(group, k));
            if (source.detail) {
              const std::string detail = source.detail(group, k);
              if (!detail.empty())
                html += " (" + HtmlText(detail) + ")";
            }
          }
        }
        if (kept)
          html += "<br><span class=\"kept\">kept</span>";
        else
          html += "<br>removed for " + std::to_string(groups.LeaderOf(k));
        if (!picture.note.empty())
          html += "<br><span class=\"note\">" + HtmlText(picture.note) + "</span>";
        if (picture.src.empty() && !picture.problem.empty())
          html += "<br><span class=\"note\">" + HtmlText(picture.problem) + "</span>";
        html += "</figcaption></figure>\n";
      }
      html += "</div>\n</section>\n";
      // One group at a time, so the buffer holds at most the embedded pictures of a single group.
      out.Write(html);
      if (progress)
        progress->Step(ProgressPercent(static_cast<std::int64_t>(++done),
                                       static_cast<std::int64_t>(shown)));
    }
    // The "No duplicates." text depends on all groups, not on those shown, so a maximum of 0 does
    // not bring it up.
    out.Write(PageTail(page, pages, left, "more group", "more groups", options.maxGroups,
                       all.empty() ? "No duplicates." : nullptr, navigation));
    // Each page is completed on its own, in order: an error on page 3 comes after pages 1 and 2
    // are in place.
    out.Commit();
  }
}

}  // namespace korvane
