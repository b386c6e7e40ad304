// Opens the maker's privacy-policy page (the configuration's privacy address) when the button on its own
// object is clicked.
#pragma once

#include "platform/core/Behaviour.h"

namespace Brivo {

class PrivacyButton : public engine::Behaviour {
  public:
    void Start() override;
    void OpenPrivacyLink();
};

}  // namespace Brivo
