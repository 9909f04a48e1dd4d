// Error wrapping keeps the cause's text after ": " and its kind.
#include "base/error.h"

#include <gtest/gtest.h>

namespace corvanto {

TEST(Error, WrapKeepsCauseTextAndKind) {
  const Error cause = MakeError(ErrKind::Exists, "el archivo ya existe");
  const Error e = Wrap("no se puede guardar", cause);
  EXPECT_EQ(e.Message, "no se puede guardar: el archivo ya existe");
  EXPECT_EQ(e.Kind, ErrKind::Exists);
  EXPECT_TRUE(Failed(e));
  EXPECT_FALSE(Failed(Error{}));
}

} // namespace corvanto
