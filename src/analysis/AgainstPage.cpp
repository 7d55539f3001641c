// The review pages of report --against: an index of the new records that
// match, then each of them beside the collection records it matches.
#include "analysis/AgainstPage.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/Rounding.h"
#include "core/TextFileWriter.h"

namespace korvane {

namespace {

// The matches of one new record: matches[first, first + count).
struct MatchRun {
  std::int32_t newRecord = 0;
  std::size_t first = 0;
  std::size_t count = 0;
};

// A new run starts whenever the record number differs from that of the match before, so the
// matches must arrive grouped by new record. New records 3, 3, 7 give the runs {3, 0, 2} and {7,
// 2, 1}; in the order 3, 7, 3 record 3 would get two index rows and two sections with the same id.
std::vector<MatchRun> RunsByNewRecord(const std::vector<AgainstPageMatch>& matches) {
  std::vector<MatchRun> runs;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (runs.empty() || runs.back().newRecord != matches[i].newRecord)
      runs.push_back({matches[i].newRecord, i, 0});
    // The run is pushed with a count of 0, so this line counts its first match too, and no run is
    // ever left empty.
    ++runs.back().count;
  }
  return runs;
}

// The match the index names: the most similar with a similarity, else the
// nearest; the first of equals.
const AgainstPageMatch& Nearest(const std::vector<AgainstPageMatch>& matches, const MatchRun& run,
                                bool similarity) {
  // Relies on the run holding at least one match, as RunsByNewRecord ensures.
  std::size_t best = run.first;
  for (std::size_t i = run.first + 1; i < run.first + run.count; ++i) {
    // Strict comparisons keep the earlier of two equals: distances 0.3, 0.1, 0.1 choose the second
    // match. With similarity on, distance isn't consulted, even to break a tie.
    const bool better = similarity ? matches[i].similarity > matches[best].similarity
                                   : matches[i].distance < matches[best].distance;
    if (better)
      best = i;
  }
  return matches[best];
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string MeasureHtml(const AgainstPageMatch& m, bool similarity) {
  std::string text = "distance " + TwoDecimals(m.distance);
  if (similarity)
    text += ", similarity " + TwoDecimals(m.similarity);
  return text;
}

// An empty relation drops the detail as well, whatever it holds.
std::string RelationHtml(const AgainstPageMatch& m) {
  if (m.relation.empty())
    return "";
  return HtmlText(m.relation) + (m.detail.empty() ? "" : " (" + HtmlText(m.detail) + ")");
}

// Brings its own line break, so it can only follow other caption text. An empty value is shown as
// a dash.
std::string PropertyHtml(const std::string& name, const std::string& value) {
  return "<br>" + HtmlText(name + ": " + (value.empty() ? "\u2013" : value));
}

}  // namespace

void WriteAgainstPage(const std::string& path, const std::vector<AgainstPageMatch>& matches,
                      const AgainstPageRecords& records, const AgainstPageOptions& options,
                      ProgressSink* progress) {
  const std::vector<MatchRun> runs = RunsByNewRecord(matches);
  // A negative maxGroups means no limit and 0 shows no group. With 10 runs and a limit of 4, shown
  // is 4 and left is 6.
  const std::size_t shown =
      options.maxGroups < 0 ? runs.size()
                            : std::min(runs.size(), static_cast<std::size_t>(options.maxGroups));
  const std::size_t left = runs.size() - shown;
  // For the path "-" all groups go on a single page. Both branches give at least 1, because
  // perPage is a divisor below.
  const std::size_t perPage =
      path == "-" ? std::max<std::size_t>(shown, 1)
                  : static_cast<std::size_t>(std::max<std::int32_t>(options.groupsPerPage, 1));
  // Rounds up: 25 groups at 10 a page give (25 + 9) / 10 = 3 pages. With nothing to show, one page
  // is still written.
  const std::int32_t pages =
      static_cast<std::int32_t>(std::max<std::size_t>(1, (shown + perPage - 1) / perPage));
  auto pageOf = [&](std::size_t index) { return static_cast<std::int32_t>(index / perPage) + 1; };
  // Gives the collection record that has the new one removed; 0 means the new record is kept, also
  // when there is no callback.
  auto removedFor = [&](std::int32_t n) { return records.removedFor ? records.removedFor(n) : 0; };
  // Counted over all runs, not just the shown ones, so the summary's figure doesn't depend on
  // maxGroups.
  std::size_t removed = 0;
  for (const MatchRun& run : runs)
    removed += removedFor(run.newRecord) != 0 ? 1 : 0;

  const std::string heading = options.title;
  const std::string head = PageHead(heading, options.pictureWidth);
  const int width = options.pictureWidth;
  const int height = options.pictureHeight;
  // A record under several new records is drawn each time, but named once.
  std::set<std::pair<bool, std::int32_t>> warned;
  // Classes and caption go in as they are, so callers must escape them; the picture's own note and
  // problem are escaped here.
  auto figure = [&](bool collection, std::int32_t record, const std::vector<std::string>& lines,
                    const std::string& classes, const std::string& caption) {
    ReviewPicture picture;
    if (options.picture)
      picture = options.picture(lines, width, height);
    const std::string name = (collection ? "collection:" : "new:") + std::to_string(record);
    std::string html = "<figure class=\"" + classes + "\">" +
                       PictureHtml(picture, name, width, height);
    // The flag is part of the key because both files can have a record of the same number. The
    // insertion comes last in the condition, so only a failed picture marks a record as warned.
    if (picture.src.empty() && options.warning && warned.emplace(collection, record).second)
      options.warning(collection, record, picture.line, picture.problem);
    html += "<figcaption>" + caption;
    if (!picture.note.empty())
      html += "<br><span class=\"note\">" + HtmlText(picture.note) + "</span>";
    if (picture.src.empty() && !picture.problem.empty())
      html += "<br><span class=\"note\">" + HtmlText(picture.problem) + "</span>";
    return html + "</figcaption></figure>\n";
  };

  std::size_t done = 0;
  for (std::int32_t page = 1; page <= pages; ++page) {
    TextFileWriter out(ReviewPagePath(path, page));
    const std::string navigation = PageNavigation(path, page, pages);
    std::string html = head + "<h1>" + HtmlText(heading) + "</h1>\n";
    if (page == 1) {
      std::string summary = options.summary + ".";
      if (!runs.empty()) {
        summary += " Framed: the " + Plural(removed, "new record", "new records") + " that " +
                   options.clean +
                   " removes, as the collection has them. Each row is a new record, then the "
                   "collection records it matches.";
      }
      // The whole summary is escaped here, so its parts are joined unescaped above.
      html += "<p class=\"summary\">" + HtmlText(summary) + "</p>\n";
    }
    html += navigation;
    if (page == 1 && shown > 0) {
      // The Similarity heading and its cell in each row hang on the same option; change them
      // together or the columns shift.
      html += "<table class=\"index\" id=\"index\">\n<tr><th>New</th><th>Title</th>"
              "<th>Matches</th><th>Nearest</th><th>Distance</th>" +
              std::string(options.similarity ? "<th>Similarity</th>" : "") +
              "<th>Relation</th><th>In the collection</th><th>Page</th></tr>\n";
      for (std::size_t i = 0; i < shown; ++i) {
        const MatchRun& run = runs[i];
        const AgainstPageMatch& nearest = Nearest(matches, run, options.similarity);
        const std::int32_t by = removedFor(run.newRecord);
        // Groups on page 1 need just the fragment, later ones the page's file name before it. The
        // fragment must match the section id written below.
        const std::string target =
            (pageOf(i) == 1 ? std::string() : PageFileName(ReviewPagePath(path, pageOf(i)))) +
            "#new-" + std::to_string(run.newRecord);
        html += "<tr><td><a href=\"" + HtmlText(target) + "\">new:" +
                std::to_string(run.newRecord) + "</a></td><td>" +
                HtmlText(records.newTitle(run.newRecord)) + "</td><td>" +
                std::to_string(run.count) + "</td><td>collection:" +
                std::to_string(nearest.collectionRecord) + "</td><td>" +
                TwoDecimals(nearest.distance) + "</td>" +
                (options.similarity ? "<td>" + TwoDecimals(nearest.similarity) + "</td>"
                                    : std::string()) +
                "<td>" + RelationHtml(nearest) + "</td><td>" +
                (by != 0 ? "<span class=\"present\">yes</span>, as collection:" +
                               std::to_string(by)
                         : std::string("no")) +
                "</td><td>" + std::to_string(pageOf(i)) + "</td></tr>\n";
        // Hands the index over in pieces of about 1 MiB, cut between rows, so a long one isn't all
        // held in memory.
        if (html.size() >= (1u << 20)) {
          out.Write(html);
          html.clear();
        }
      }
      html += "</table>\n";
    }
    out.Write(html);

    // At 10 groups a page, page 3 starts at index 20, in agreement with pageOf, which the index
    // links rely on.
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < shown && i < first + perPage; ++i) {
      const MatchRun& run = runs[i];
      const std::int32_t n = run.newRecord;
      const std::int32_t by = removedFor(n);
      // Assigned, not appended, since the previous content has already been written.
      html = "<section id=\"new-" + std::to_string(n) + "\">\n<h2>new:" + std::to_string(n) +
             " &middot; " + Plural(run.count, "match", "matches") +
             (by != 0 ? " &middot; <span class=\"present\">in the collection</span>" : "") +
             "</h2>\n<div class=\"row\">\n";

      std::string caption = "<b>new:" + std::to_string(n) + "</b> " + HtmlText(records.newTitle(n));
      if (records.newProperty)
        caption += PropertyHtml(options.propertyName, records.newProperty(n));
      if (by != 0)
        caption += "<br><span class=\"present\">in the collection</span>: " +
                   HtmlText(options.clean) + " removes it (collection:" + std::to_string(by) +
                   ")";
      else
        caption += "<br>" + HtmlText(options.clean) + " keeps it";
      html += figure(false, n, records.newMol(n), by != 0 ? "new present" : "new", caption);

      // Matches keep their input order here, so the one named in the index needn't come first.
      for (std::size_t k = run.first; k < run.first + run.count; ++k) {
        const AgainstPageMatch& match = matches[k];
        const std::int32_t m = match.collectionRecord;
        caption = "<b>collection:" + std::to_string(m) + "</b> " +
                  HtmlText(records.collectionTitle(m));
        if (records.collectionFile)
          caption += "<br><span class=\"file\">" + HtmlText(records.collectionFile(m)) + "</span>";
        if (records.collectionProperty)
          caption += PropertyHtml(options.propertyName, records.collectionProperty(m));
        caption += "<br>" + MeasureHtml(match, options.similarity);
        if (!match.relation.empty())
          caption += "<br>" + RelationHtml(match);
        html += figure(true, m, records.collectionMol(m), "collection", caption);
      }
      html += "</div>\n</section>\n";
      out.Write(html);
      // The count runs on across pages, so progress reaches its end with the last shown group.
      if (progress)
        progress->Step(ProgressPercent(static_cast<std::int64_t>(++done),
                                       static_cast<std::int64_t>(shown)));
    }
    out.Write(PageTail(page, pages, left, "more new record that matches",
                       "more new records that match", options.maxGroups,
                       runs.empty() ? "No new record matches." : nullptr, navigation));
    // Each page is committed before the next is begun, so an exception on a later page comes after
    // the earlier ones are committed.
    out.Commit();
  }
}

}  // namespace korvane
