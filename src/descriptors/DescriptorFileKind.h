#pragma once

namespace korvane {

// The kinds offered by the descriptor row's radio buttons.
enum class DescriptorFileKind { Txt, DragonTxt, Smf, Svm };

}  // namespace korvane
