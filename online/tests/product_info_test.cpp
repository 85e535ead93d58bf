/*
 * Checks how the base RPC document turns the numbers stored under PL into patch-level entries and
 * into a yes or no on the product. A small document class gives the base fixed answers, makes the
 * checks reachable and opens its settings under the same two names as the test, so what the test
 * stores is what the document reads. The fixture points QORVU_CONFIG_DIR at a scratch directory
 * before a profile is opened and removes it afterwards.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "online/service/rpc_document_base.h"

namespace {

// The base document's own product check, over a product key of its own.
class CTestDocument : public CRPCDocumentBase {
public:
    using CRPCDocumentBase::CheckProductInfo;
    using CRPCDocumentBase::CheckProductInfoEx;
    using CRPCDocumentBase::GetInstalledLevel;
    using CRPCDocumentBase::ReadPatchLevel;

protected:
    const char* GetServiceName() const override { return "test"; }
    const char* GetMethodName(int) const override { return "m"; }
    int GetProductCode() const override { return 77; }
    int GetSubCode() const override { return 3; }
    host::RpcEndpoint GetEndpoint() override { return host::RpcEndpoint(); }
    std::string GetServiceHost(int) override { return "localhost"; }
    int GetRetryLimit() const override { return 1; }
    SettingsProfile GetSettingsProfile() const override
    {
        SettingsProfile profile;
        profile.Open("ProductTest", "VarnikOstrel");
        return profile;
    }
};

class ProductInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvproductXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        setenv("QORVU_CONFIG_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QORVU_CONFIG_DIR");
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    CTestDocument m_doc;
};

TEST_F(ProductInfoTest, AllListsEveryPatchLevelNumberByItsSubCode)
{
    GrowArray<ProductInfoEntry> none;
    EXPECT_EQ(m_doc.CheckProductInfoEx(none, true), 1) << "no values: an empty list, answer 1";
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(m_doc.CheckProductInfo(), 1);

    SettingsProfile profile;
    profile.Open("ProductTest", "VarnikOstrel");
    ASSERT_EQ(profile.SetInt("PL", "0", 4), 1);
    ASSERT_EQ(profile.SetInt("PL", "12", 2), 1);
    ASSERT_EQ(profile.SetString("PL", "note", "not a number"), 1);
    GrowArray<ProductInfoEntry> all;
    EXPECT_EQ(m_doc.CheckProductInfoEx(all, true), 1);
    ASSERT_EQ(all.GetCount(), 2) << "the text value is not listed";
    EXPECT_EQ(all[0].productCode, 77);
    EXPECT_EQ(all[0].subCode, 0);
    EXPECT_EQ(all[0].patchLevel, 4);
    EXPECT_EQ(all[1].subCode, 12);
    EXPECT_EQ(all[1].patchLevel, 2);
    // The document's own sub code is 3 and no value has that name, yet its level is 4: it comes
    // from the value named 0. Other sub codes are looked up by their own name, and an absent one
    // gives 0.
    EXPECT_EQ(m_doc.ReadPatchLevel(), 4);
    EXPECT_EQ(m_doc.GetInstalledLevel(12), 2);
    EXPECT_EQ(m_doc.GetInstalledLevel(13), 0);

    ASSERT_EQ(profile.SetInt("PL", "12", 0), 1);
    // One level of 0 among the listed ones is enough to fail the check, although the value named 0
    // still holds 4.
    EXPECT_EQ(m_doc.CheckProductInfo(), 0) << "a level of 0 is incomplete";
    GrowArray<ProductInfoEntry> own;
    EXPECT_EQ(m_doc.CheckProductInfoEx(own, false), 1) << "the product's own level only";
    ASSERT_EQ(own.GetCount(), 1);
    // The entry carries the document's sub code, 3, with the level stored under 0.
    EXPECT_EQ(own[0].subCode, 3);
    EXPECT_EQ(own[0].patchLevel, 4);
}

} // namespace
