#pragma once
// SocialClient: the social-network client, initialised once at the first level start.
//
// The application identifier is configuration, never part of the code: it comes from the
// program's settings (SocialDesc, empty by default) and is handed over at initialisation. The
// client only records its initialisation; it talks to no network.
//
// An EngineModule so behaviours reach it with engine().module<SocialClient>(); no frame hooks.

#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"

namespace qf {

/// Social client settings.
struct SocialDesc {
  /// The application identifier given to the network; empty when none is configured.
  std::string appId{};
};

/// What the client was initialised with.
struct SocialInit {
  std::string appId;
  std::string locale;
};

class SocialClient : public EngineModule {
 public:
  explicit SocialClient(SocialDesc desc = {}) : desc_(std::move(desc)) {}

  /// The configured application identifier (may be empty).
  [[nodiscard]] const std::string& appId() const { return desc_.appId; }

  /// Initialises the client with the configured identifier and `locale` ("en_US"). Only the
  /// first call counts; later ones (every level start calls it) change nothing and return false.
  bool initialize(std::string_view locale);

  /// True once initialize() has run.
  [[nodiscard]] bool initialized() const { return initialized_; }
  /// The recorded initialisation (empty fields before initialize()).
  [[nodiscard]] const SocialInit& initialization() const { return init_; }
  /// How many times initialize() was called (the first one included).
  [[nodiscard]] int initializeCalls() const { return calls_; }

 private:
  SocialDesc desc_;
  SocialInit init_;
  bool initialized_ = false;
  int calls_ = 0;
};

}  // namespace qf
