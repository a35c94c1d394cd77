// Catalogues of device models, each model with the software (firmware) versions known for
// it: the kinds of edge device or edge server on which a recognition or analytics job can
// run, and the I/O and media devices (devices/device_models.h). One template serves every
// such catalogue; each family names its own instance through a tag type
// (lpr/lpr_edge_server_models.h), so catalogues of different families never mix.
//
// The process-wide manager of a family exists between the deferred library initialization
// and finalization (CreateGlobal / FreeGlobal, registered as a pair); outside them Global()
// is nullptr. This system creates the catalogues empty and never fills them: adding,
// sorting and looking up models and versions, the ready state and the background load
// belong to the device drivers. Whoever adds a background load joins its thread in the
// manager's destructor, before the model list goes.
//
// Managers are created, used and freed on the service thread.
#pragma once

#include <memory>
#include <utility>

#include "core/base/object_lists.h"
#include "core/base/text_helpers.h"
#include "core/base/types.h"

namespace ostravix {

// One known software version of a model.
template <class Tag>
class TEdgeServerVersionInfo {
public:
  explicit TEdgeServerVersionInfo(String name) : Name(std::move(name)) {}
  String Name;
};

template <class Tag>
class TEdgeServerModel {
public:
  explicit TEdgeServerModel(String name) : Name(std::move(name)) {}
  String Name;
  // The model's versions, freed with it.
  TSimpleObjectOwnerList<TEdgeServerVersionInfo<Tag>> Versions;
};

// Owns its models; ordered by name without regard to case (in any script), found by
// identity.
template <class Tag>
class TEdgeServerModelList : public TSimpleObjectOwnerList<TEdgeServerModel<Tag>> {
public:
  int Compare(TEdgeServerModel<Tag>* const& a, TEdgeServerModel<Tag>* const& b) const override {
    return CompareTextLocale(a->Name, b->Name);
  }
};

// The process-wide instance of a catalogue manager class (a base of Manager).
template <class Manager>
class TGlobalCatalogue {
public:
  // The family's process-wide manager; nullptr outside library initialization.
  static Manager* Global() { return global_.get(); }
  // The deferred pair. A second creation keeps the first; freeing none does nothing.
  static void CreateGlobal() {
    if (!global_) global_ = std::make_unique<Manager>();
  }
  static void FreeGlobal() { global_.reset(); }

private:
  static inline std::unique_ptr<Manager> global_;
};

template <class Tag>
class TEdgeServerModelsManager : public TGlobalCatalogue<TEdgeServerModelsManager<Tag>> {
public:
  TEdgeServerModelsManager() = default;
  TEdgeServerModelsManager(const TEdgeServerModelsManager&) = delete;
  TEdgeServerModelsManager& operator=(const TEdgeServerModelsManager&) = delete;

  TEdgeServerModelList<Tag>& Models() { return models_; }
  const TEdgeServerModelList<Tag>& Models() const { return models_; }

private:
  TEdgeServerModelList<Tag> models_;
};

}  // namespace ostravix
