/*
 * Checks ui::deliveryOf, which runs a job's work at once with the given watch and returns a
 * Delivery to run later. When the work returns, the Delivery is the work's own. When it throws
 * database::QueryCancelled, the Delivery is empty. For a DatabaseError or a std::runtime_error,
 * the Delivery passes the exception's message to the failure handler, but only when it is run.
 */
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "database/database_error.h"
#include "ui/common/background_job.h"

namespace {

// What a job's work delivers, for work that returns or throws.
TEST(BackgroundJob, AFailureIsDeliveredWithItsMessageAndAStoppedQueryWithNothing) {
  struct Case {
    const char* what;
    std::function<void()> throwing;  // empty: the work returns its own delivery
    bool delivers;
    std::optional<QString> failure;  // the message handed to the failure handler
  };
  const Case cases[] = {
      {"returns", {}, true, std::nullopt},
      {"stopped", [] { throw database::QueryCancelled(); }, false, std::nullopt},
      {"database", [] { throw database::DatabaseError("No se encontró la base «a.mdb»."); }, true,
       QStringLiteral("No se encontró la base «a.mdb».")},
      {"other", [] { throw std::runtime_error("Sin memoria."); }, true,
       QStringLiteral("Sin memoria.")},
  };
  // One flag serves every row; the work must receive its address as the QueryWatch pointer.
  ui::StopFlag watch;
  for (const Case& c : cases) {
    bool ownDelivery = false;
    database::QueryWatch* seenWatch = nullptr;
    std::optional<QString> failure;
    const ui::BackgroundJob::Delivery delivery = ui::deliveryOf(
        [&](database::QueryWatch* given) -> ui::BackgroundJob::Delivery {
          seenWatch = given;
          if (c.throwing) c.throwing();
          return [&] { ownDelivery = true; };
        },
        &watch, [&](const QString& message) { failure = message; });
    EXPECT_EQ(seenWatch, &watch) << c.what;
    // An ASSERT failure here ends the whole test, not only this row.
    ASSERT_EQ(static_cast<bool>(delivery), c.delivers) << c.what;
    EXPECT_FALSE(failure) << c.what << ": nothing is shown before the delivery runs";
    if (delivery) delivery();
    // The work's own delivery runs only in the row that does not throw.
    EXPECT_EQ(ownDelivery, !c.throwing) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
  }
}

}  // namespace
