#pragma once
// A fixture for the masters' tests: one database of the schema per test
// suite, and per test a transaction that is rolled back at its end, so every
// test starts from the schema's own rows.
#include "db/Query.h"
#include "db/Transaction.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

template <testsupport::Schema S = testsupport::Schema::Business>
class MasterDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = std::make_unique<testsupport::TestDatabase>(S); }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        tr_ = std::make_unique<db::Transaction>(db_->db());
        q_ = std::make_unique<db::Query>(*tr_);
        s_ = std::make_unique<db::Statement>(*tr_);
    }
    void TearDown() override {
        q_.reset();
        s_.reset();
        if (tr_->inTransaction()) tr_->rollback();
    }

    // A fixture row, in the test's transaction.
    void Exec(const std::string &sql) {
        db::Statement st(*tr_);
        st.sql().add(sql);
        st.execute();
        st.close();
    }
    // The first column of the first row, in the test's transaction.
    db::Value Scalar(const std::string &sql) {
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        db::Value v = q.isEmpty() ? db::Value() : q.field(0).value();
        q.close();
        return v;
    }

    static inline std::unique_ptr<testsupport::TestDatabase> db_;
    std::unique_ptr<db::Transaction> tr_;
    std::unique_ptr<db::Query> q_;
    std::unique_ptr<db::Statement> s_;
    testsupport::MessageRecorder messages_;
};
