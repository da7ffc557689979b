// Bases of pooled objects: BaseObj for scene components that live in the object pool (tiles,
// characters), BaseData for plain records that live in a data pool (tile records).
#pragma once
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace Varnok {

class IBaseObj {
 public:
  virtual ~IBaseObj() = default;
  virtual void Reset() = 0;
};

class IData {
 public:
  virtual ~IData() = default;
  virtual void Reset() = 0;
};

class BaseObj : public eng::Component, public IBaseObj {
 public:
  // Creation hook: remembers the node. Derived classes call it first, then find their children.
  void Awake() override;
  // Runs once, right after the pool has made the object.
  virtual void Init() {}
  // Set-up of a copy shown on a screen.
  virtual void InitUIObj() {}
  // Back to the neutral state before the object goes into a pool.
  void Reset() override;

  void UpdateObj(const std::string& name, const std::string& path);
  // Stops every tween of the node, then turns its world rotation to `angle` (Euler degrees) over
  // `time` seconds, linear, the shortest way.
  void TweenRotation(eng::Vec3 angle, float time);
  void SetRotation(eng::Vec3 angle);
  void SetParent(eng::Node* tf);
  void SetScale(eng::Vec3 scale);
  void SetPos(eng::Vec3 pos);
  eng::Node* GetObject() const { return _go; }
  eng::Node* GetTransform() const { return _tf; }
  const std::string& GetPath() const { return _path; }
  const std::string& GetName(bool isCapital = false) const { return isCapital ? _capitalName : _name; }
  void SetActive(bool isShow);

  std::string _path;         // template path; also the pool key
  std::string _name;         // template name in lower case
  std::string _capitalName;  // template name as written

 protected:
  eng::Node* _go = nullptr;
  eng::Node* _tf = nullptr;
};

class BaseData : public IData {
 public:
  virtual ~BaseData() = default;
  // Does nothing here; a pooled record overrides it to return itself to its pool.
  void Reset() override {}
  std::string name;
};

}  // namespace Varnok
