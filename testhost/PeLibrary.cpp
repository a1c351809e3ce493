/*
 * Judges a DLL in two steps: the headers and sections first, then, once those hold, what the data
 * directories lead to.
 */
#include "testhost/LibraryImage.h"
#include "testhost/PeImage.h"

namespace testhost {

std::optional<std::string> peLibraryProblem(const FileBytes& file) {
  std::string problem;
  const std::optional<pe::PeImage> image = pe::peImage(file, problem);
  if (!image) return problem;
  return pe::directoriesProblem(*image);
}

}  // namespace testhost
