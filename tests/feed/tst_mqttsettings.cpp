// mqtt.ini: every key read, every wrong value a problem naming the file and
// the key, the password file refused when others may read it.
#include "feed/MqttSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelvan;

namespace {

void writeFile(const QString& path, const QByteArray& content,
               QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    QVERIFY(f.setPermissions(perms));
}

} // namespace

class TestMqttSettings : public QObject
{
    Q_OBJECT
private slots:
    void withoutFileTheFeedIsOff()
    {
        QTemporaryDir home;
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY(!r.present);
        QVERIFY(!r.usable());
        QVERIFY(r.problems.isEmpty());
    }

    void everyKeyRead()
    {
        QTemporaryDir home;
        writeFile(home.filePath("ca.pem"), "ca");
        writeFile(home.filePath("c.pem"), "c");
        writeFile(home.filePath("k.pem"), "k");
        writeFile(home.filePath("pw"), "s3cret\n");
        writeFile(home.filePath("mqtt.ini"),
                  "[broker]\nhost = broker.lan\nport = 8884\ntls = true\n"
                  "ca_file = ca.pem\ncert_file = c.pem\nkey_file = k.pem\n"
                  "username = station1\npassword_file = pw\n"
                  "client_id = st-1\nkeepalive = 30\n"
                  "[topics]\nprefix = acme/sofia\nhome_assistant = true\n");
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY2(r.usable(), qPrintable(r.problems.join('\n')));
        const MqttSettings& s = r.settings;
        QCOMPARE(s.host, QStringLiteral("broker.lan"));
        QCOMPARE(s.port, 8884);
        QVERIFY(s.tls);
        QCOMPARE(s.caFile, home.filePath("ca.pem"));
        QCOMPARE(s.certFile, home.filePath("c.pem"));
        QCOMPARE(s.keyFile, home.filePath("k.pem"));
        QCOMPARE(s.username, QStringLiteral("station1"));
        QCOMPARE(s.password, QByteArray("s3cret"));
        QCOMPARE(s.clientId, QStringLiteral("st-1"));
        QCOMPARE(s.keepalive, 30);
        QCOMPARE(s.prefix, QStringLiteral("acme/sofia"));
        QVERIFY(s.homeAssistant);
    }

    void defaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << QByteArray("[broker]\nhost=127.0.0.1\n") << 1883;
        QTest::newRow("tls") << QByteArray("[broker]\nhost=127.0.0.1\ntls=true\nca_file=ca.pem\n")
                             << 8883;
    }
    void defaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, port);
        QTemporaryDir home;
        writeFile(home.filePath("ca.pem"), "ca");
        writeFile(home.filePath("mqtt.ini"), ini);
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY2(r.usable(), qPrintable(r.problems.join('\n')));
        QCOMPARE(r.settings.port, port);
        QCOMPARE(r.settings.prefix, QStringLiteral("zelvan/pc1"));
        QCOMPARE(r.settings.clientId, QStringLiteral("zelvan-pc1"));
        QCOMPARE(r.settings.keepalive, 60);
        QVERIFY(!r.settings.homeAssistant);
    }

    // Each wrong value: one problem naming mqtt.ini and the key; the feed stays off.
    void problems_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        const QByteArray host = "[broker]\nhost=127.0.0.1\n";
        QTest::newRow("no host") << QByteArray("[broker]\nport=1883\n") << "[broker] host";
        QTest::newRow("port text") << host + "port=abc\n"
                                   << "[broker] port";
        QTest::newRow("port zero") << host + "port=0\n"
                                   << "[broker] port";
        QTest::newRow("port too big") << host + "port=65536\n"
                                      << "[broker] port";
        QTest::newRow("tls yes") << host + "tls=yes\n"
                                 << "[broker] tls";
        QTest::newRow("tls without ca") << host + "tls=true\n"
                                        << "[broker] ca_file";
        QTest::newRow("missing ca") << host + "tls=true\nca_file=none.pem\n"
                                    << "[broker] ca_file";
        QTest::newRow("cert without key") << host + "cert_file=pw600\n"
                                          << "[broker] key_file";
        QTest::newRow("keepalive small") << host + "keepalive=4\n"
                                         << "[broker] keepalive";
        QTest::newRow("password readable by others") << host + "username=u\npassword_file=pw644\n"
                                                     << "[broker] password_file";
        QTest::newRow("password readable by group") << host + "username=u\npassword_file=pw640\n"
                                                    << "[broker] password_file";
        QTest::newRow("password writable by group") << host + "username=u\npassword_file=pw620\n"
                                                    << "[broker] password_file";
        QTest::newRow("password writable by others") << host + "username=u\npassword_file=pw602\n"
                                                     << "[broker] password_file";
        QTest::newRow("key readable by others") << host + "cert_file=pw600\nkey_file=pw644\n"
                                                << "[broker] key_file";
        QTest::newRow("key needs a passphrase") << host + "cert_file=pw600\nkey_file=keyenc\n"
                                                << "[broker] key_file";
        QTest::newRow("password in clear to another host")
            << QByteArray("[broker]\nhost=192.0.2.7\nusername=u\npassword_file=pw600\n")
            << "[broker] tls";
        QTest::newRow("password a directory") << host + "username=u\npassword_file=dir\n"
                                              << "[broker] password_file";
        QTest::newRow("password without user") << host + "password_file=pw600\n"
                                               << "[broker] password_file";
        QTest::newRow("prefix wildcard") << host + "[topics]\nprefix=a/#\n"
                                         << "[topics] prefix";
        QTest::newRow("prefix plus") << host + "[topics]\nprefix=a/+/b\n"
                                     << "[topics] prefix";
        QTest::newRow("prefix empty level") << host + "[topics]\nprefix=a//b\n"
                                            << "[topics] prefix";
        QTest::newRow("prefix empty") << host + "[topics]\nprefix=\n"
                                      << "[topics] prefix";
        QTest::newRow("home assistant") << host + "[topics]\nhome_assistant=1\n"
                                        << "[topics] home_assistant";
        QTest::newRow("unknown key") << host + "pasword_file=pw600\n"
                                     << "[broker] pasword_file";
    }
    void problems()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QTemporaryDir home;
        writeFile(home.filePath("pw600"), "x\n");
        writeFile(home.filePath("pw644"), "x\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                      | QFileDevice::ReadOther);
        writeFile(home.filePath("pw640"), "x\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        writeFile(home.filePath("pw620"), "x\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
        writeFile(home.filePath("pw602"), "x\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
        writeFile(
            home.filePath("keyenc"),
            "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIF\n-----END ENCRYPTED PRIVATE KEY-----\n");
        QVERIFY(QDir(home.path()).mkdir("dir"));
        writeFile(home.filePath("mqtt.ini"), ini);
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY(r.present);
        QVERIFY(!r.usable());
        QCOMPARE(r.problems.size(), 1);
        QVERIFY2(r.problems.first().contains(home.filePath("mqtt.ini")), qPrintable(r.problems[0]));
        QVERIFY2(r.problems.first().contains(key), qPrintable(r.problems[0]));
        QVERIFY(r.settings.password.isEmpty() || !ini.contains("pw644"));
    }

    // [pair]: the feed runs whatever is wrong there; the keepalive, the
    // client id and the shared node follow the pair.
    void pairSection_data()
    {
        QTest::addColumn<QByteArray>("rest");    // after the broker's host
        QTest::addColumn<QString>("problemKey"); // empty: none
        QTest::addColumn<int>("keepalive");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("node");
        const QByteArray a = "[topics]\nprefix=st/a\n[pair]\n";
        QTest::newRow("alone") << QByteArray() << QString() << 60 << "zelvan-pc1"
                               << "";
        QTest::newRow("preferred") << a + "partner=st/b\npreferred=true\n"
                                   << QString() << 5 << "zelvan-st-a"
                                   << "st/a";
        QTest::newRow("lower partner is the node") << a + "partner=st/0\n"
                                                   << QString() << 5 << "zelvan-st-a"
                                                   << "st/0";
        QTest::newRow("keepalive given") << "keepalive=9\n" + a + "partner=st/b\n"
                                         << QString() << 9 << "zelvan-st-a"
                                         << "st/a";
        QTest::newRow("client id given") << "client_id=x\n" + a + "partner=st/b\n"
                                         << QString() << 5 << "x"
                                         << "st/a";
        QTest::newRow("no partner") << a + "preferred=true\n"
                                    << "[pair] partner" << 5 << "zelvan-st-a"
                                    << "st/a";
        QTest::newRow("partner is itself") << a + "partner=st/a\n"
                                           << "[pair] partner" << 5 << "zelvan-st-a"
                                           << "st/a";
        QTest::newRow("partner wildcard") << a + "partner=st/#\n"
                                          << "[pair] partner" << 5 << "zelvan-st-a"
                                          << "st/#";
        QTest::newRow("preferred yes") << a + "partner=st/b\npreferred=yes\n"
                                       << "[pair] preferred" << 5 << "zelvan-st-a"
                                       << "st/a";
    }
    void pairSection()
    {
        QFETCH(QByteArray, rest);
        QFETCH(QString, problemKey);
        QFETCH(int, keepalive);
        QFETCH(QString, clientId);
        QFETCH(QString, node);
        QTemporaryDir home;
        writeFile(home.filePath("mqtt.ini"), "[broker]\nhost=127.0.0.1\n" + rest);
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY2(r.usable(), qPrintable(r.problems.join('\n')));
        QCOMPARE(r.settings.pair.configured, rest.contains("[pair]"));
        QCOMPARE(r.pairProblems.size(), problemKey.isEmpty() ? 0 : 1);
        if (!problemKey.isEmpty())
            QVERIFY2(r.pairProblems.first().contains(problemKey), qPrintable(r.pairProblems[0]));
        QCOMPARE(r.settings.keepalive, keepalive);
        QCOMPARE(r.settings.clientId, clientId);
        QCOMPARE(r.settings.pair.node, node);
    }

    // The password is the first line exactly: spaces are kept, only the line
    // end goes; a loopback broker or TLS may carry it.
    void passwordIsTheFirstLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("LF") << QByteArray("s3cret\n") << QByteArray("127.0.0.1")
                            << QByteArray("s3cret");
        QTest::newRow("CR LF") << QByteArray("s3cret\r\n") << QByteArray("localhost")
                               << QByteArray("s3cret");
        QTest::newRow("no line end")
            << QByteArray("s3cret") << QByteArray("::1") << QByteArray("s3cret");
        QTest::newRow("spaces kept")
            << QByteArray(" two words \n") << QByteArray("127.0.0.1") << QByteArray(" two words ");
        QTest::newRow("second line ignored")
            << QByteArray("first\nsecond\n") << QByteArray("127.0.0.1") << QByteArray("first");
        QTest::newRow("remote with tls")
            << QByteArray("s3cret\n") << QByteArray("192.0.2.7") << QByteArray("s3cret");
    }
    void passwordIsTheFirstLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, password);
        QTemporaryDir home;
        writeFile(home.filePath("pw"), file);
        writeFile(home.filePath("ca.pem"), "x\n");
        const QByteArray tls = host.startsWith("192") ? "tls=true\nca_file=ca.pem\n" : "";
        writeFile(home.filePath("mqtt.ini"),
                  "[broker]\nhost=" + host + "\nusername=u\npassword_file=pw\n" + tls);
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY2(r.usable(), qPrintable(r.problems.join('\n')));
        QCOMPARE(r.settings.password, password);
    }

    // A password file others may read is refused and its password not even read.
    void openPasswordNotRead()
    {
        QTemporaryDir home;
        writeFile(home.filePath("pw"), "s3cret\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        writeFile(home.filePath("mqtt.ini"),
                  "[broker]\nhost=127.0.0.1\nusername=u\npassword_file=pw\n");
        const auto r = MqttSettingsFile::read(home.path(), QStringLiteral("pc1"));
        QVERIFY(!r.usable());
        QVERIFY(r.settings.password.isEmpty());
        QVERIFY(!r.problems.join(' ').contains(QStringLiteral("s3cret")));
    }
};

QTEST_GUILESS_MAIN(TestMqttSettings)
#include "tst_mqttsettings.moc"
