#pragma once
// Models that can be kept in a keyed archive.
//
// A model derives from Coding, names its class and writes its fields by key
// in encode(). To read archives back, the class registers a factory under
// the same name (KeyedUnarchiver::registerClass), which builds the model
// from a KeyedUnarchiver, typically:
//
//   class User : public kit::Coding {
//   public:
//       static constexpr auto kClassName = "User";
//       User() = default;
//       explicit User(const kit::KeyedUnarchiver& in)
//           : token(in.decodeString("authentication")), type(in.decodeInt("userType")) {}
//       QString className() const override { return kClassName; }
//       void encode(kit::KeyedArchiver& out) const override {
//           out.encodeString("authentication", token);
//           out.encodeInt("userType", type);
//       }
//       ...
//   };
//   kit::KeyedUnarchiver::registerClass<User>(User::kClassName);

#include "Value.h"

#include <QString>
#include <memory>

namespace kit {

class KeyedArchiver;

class Coding : public Object {
public:
    virtual QString className() const = 0;
    virtual void encode(KeyedArchiver& archiver) const = 0;
};
using CodingPtr = std::shared_ptr<Coding>;

} // namespace kit
