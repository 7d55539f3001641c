// Descriptor files held between loads for the analyses that follow.

#include "analysis/LoadedDescriptors.h"

#include "descriptors/DescriptorData.h"
#include "descriptors/DescriptorFileLoader.h"

namespace korvane {

AnalysisSource LoadedDescriptors::SourceOf(DescriptorFileKind kind) {
  return kind == DescriptorFileKind::Smf ? AnalysisSource::Smf : AnalysisSource::Table;
}

std::optional<std::string> LoadedDescriptors::Load(DescriptorFileKind kind, const std::string& path,
                                                   MessageSink& messages) {
  const bool table = kind == DescriptorFileKind::Txt || kind == DescriptorFileKind::DragonTxt;
  // The loader fills the table it is given; the one held is shared with the
  // pair store of the last analysis, so the loader works on a copy.
  DescriptorData data;
  if (table && table_)
    data.DescTable = *table_;
  const std::optional<std::string> status = LoadDescriptorFile(kind, path, data, messages);
  if (!status)
    return std::nullopt;
  compounds_ = data.NbCompounds;
  descriptors_ = data.NbDescriptors;
  if (table)
    table_ = std::make_shared<const DescriptorTable>(std::move(data.DescTable));
  else
    smf_ = std::move(data.SmfMatrix);
  return status;
}

void LoadedDescriptors::PointAt(AnalysisRequest& request, AnalysisSource source) const {
  request.source = source;
  request.smf = smf_;
  request.table = table_;
}

}  // namespace korvane
