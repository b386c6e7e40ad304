// A loading text that cycles its suffixes ("", ".", "..", "...") every `changeInterval` seconds of real
// time.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

namespace Brivo {

class LoadingTxtAnim : public engine::Behaviour {
  public:
    std::string txt;
    std::vector<std::string> suffixes;
    float changeInterval = 0.25f;
    engine::Ref<engine::Text> text;
    int currentSuffixIndex = 0;
    float nextChangeTime = 0;

    void Start() override;
    void Update() override;

  private:
    void Change();
};

}  // namespace Brivo
