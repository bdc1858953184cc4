/*
 * Builds an object pool from a preloaded package: the bundle name becomes a content name, the
 * cached asset gives the template, and a new node receives the pool and then the caller's
 * component. The packages must be cached beforehand, since nothing is loaded here.
 */
#pragma once
// The pool builders of Global: include this where a factory makes its pool.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/log/log.h"
#include "framework/content/asset_loader.h"
#include "framework/core/global.h"
#include "framework/content/pool/vokt.h"
#include "framework/core/type_name.h"

namespace global_pools_detail {

// The template an asset holds, or null (logged) when it is missing or no node tree.
inline std::shared_ptr<const engine::Node> TemplateOf(const AssetPtr& asset, const std::string& what) {
  // A missing template is only logged: Build still makes the node and a pool whose modlet is null.
  std::shared_ptr<const engine::Node> node = asset ? asset->As<engine::Node>() : nullptr;
  if (!node) engine::log::Error("object pool: no template " + what);
  return node;
}

template <class T>
T* Build(std::shared_ptr<const engine::Node> modlet, int maxCount, int initCount) {
  engine::Node* holder = engine::Node::Create(PanelTypeName<T>());
  holder->SetLocalPosition({0, 0, 0});
  holder->SetLocalRotation(0);
  holder->SetLocalScale(engine::Vec3::One());
  auto* pool = holder->AddComponent<Com::ObjectPool::Pool::Vokt::VoktAutoRestoreObjectPool>();
  // The settings must all be in place before Init runs on the pool.
  pool->modlet = std::move(modlet);
  pool->parent = holder;
  pool->maxCount = maxCount;
  pool->initCount = initCount;
  pool->Init();
  // Added last, so the node already carries an initialised pool when T arrives. The node itself is
  // reached through the returned component.
  return holder->AddComponent<T>();
}

}  // namespace global_pools_detail

template <class T>
T* Global::AddModelObjectPool(const std::string& bundleName, int maxCount, int initCount) {
  // GetBundle needs a package that was kept at preload, as LoadModels does.
  const std::string path = AssetLoader::GetModelPath(bundleName);
  return global_pools_detail::Build<T>(global_pools_detail::TemplateOf(AssetLoader::GetBundle(path), path), maxCount,
                                       initCount);
}

template <class T>
T* Global::AddEffectObjectPool(const std::string& bundleName, int maxCount, int initCount) {
  const std::string path = AssetLoader::GetEffectPath(bundleName);
  return global_pools_detail::Build<T>(global_pools_detail::TemplateOf(AssetLoader::GetBundle(path), path), maxCount,
                                       initCount);
}

template <class T>
T* Global::AddUIObjectPool(const std::string& bundleName, int maxCount, int initCount) {
  // UI templates sit in their own cache, hence GetUIAsset here where the other two builders use
  // GetBundle.
  const std::string path = AssetLoader::GetUIPath(bundleName);
  return global_pools_detail::Build<T>(global_pools_detail::TemplateOf(AssetLoader::GetUIAsset(path), path), maxCount,
                                       initCount);
}
