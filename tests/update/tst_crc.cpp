/*
 * Checks the two firmware checksums against fixed expected values and checks that feeding data in
 * pieces gives the same result as one whole pass. Crc16::firmwareImage is checked against
 * Crc16::ccittFalse, Crc32::compute is checked under two seeds, and both incremental objects are
 * checked against their whole-buffer forms.
 */
#include "update/Crc16.h"
#include "update/Crc32.h"

#include <QtTest>

// The two firmware checksums, against known values and their incremental forms.
class TestCrc : public QObject {
    Q_OBJECT
private slots:
    void crc16_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("expected");
        // firmwareImage leaves the last two bytes out, so only "abc" feeds the sum here and "zz"
        // is left out in the next row.
        QTest::newRow("abc + two excluded bytes") << QByteArray("abc\x12\x34", 5) << 0x514A;
        QTest::newRow("check string + two") << QByteArray("123456789zz") << 0x29B1;
        // No bytes leave the register at its starting value, 0xFFFF.
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        // An image of exactly two bytes also has nothing left to sum, so it matches the empty
        // case.
        QTest::newRow("two bytes") << QByteArray("\x00\x01", 2) << 0xFFFF;
        // With the two trailing bytes dropped, three bytes reduce to the plain CCITT-FALSE sum of
        // "a".
        QTest::newRow("three bytes") << QByteArray("a\x00\x00", 3) << int(Crc16::ccittFalse(QByteArray("a")));
    }
    void crc16() {
        QFETCH(QByteArray, image);
        QFETCH(int, expected);
        QCOMPARE(int(Crc16::firmwareImage(image)), expected);
    }

    void crc32_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<quint32>("expected");
        // The same input with seed 0xFFFFFFFF gives a different value from the seed-0 row below,
        // so the seed changes the result.
        QTest::newRow("abc, transmitter seed") << QByteArray("abc") << 0xFFFFFFFFu << 0x359A672Fu;
        // Seed 0 starts the register at 0xFFFFFFFF: the common CRC-32.
        QTest::newRow("abc, common") << QByteArray("abc") << 0u << 0x352441C2u;
        QTest::newRow("check string, common") << QByteArray("123456789") << 0u << 0xCBF43926u;
        // Empty input returns the seed unchanged.
        QTest::newRow("nothing") << QByteArray() << 0xFFFFFFFFu << 0xFFFFFFFFu;
    }
    void crc32() {
        QFETCH(QByteArray, data);
        QFETCH(quint32, seed);
        QFETCH(quint32, expected);
        QCOMPARE(Crc32::compute(data, seed), expected);
    }

    // Uneven split points (12345 for the 32-bit sum, 999 for the 16-bit sum) make a piece boundary
    // fall inside the data, not at a round size.
    void incrementalEqualsWhole() {
        QByteArray data(70001, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 131) ^ (i >> 7));
        // These 300 bytes of 0xFF are what updateRepeated(0xFF, 300) must stand for below.
        data.append(QByteArray(300, char(0xFF)));
        Crc32 c32;
        c32.update(data.constData(), 12345);
        c32.update(data.constData() + 12345, 70001 - 12345);
        c32.updateRepeated(0xFF, 300);
        // The whole-buffer call passes no seed, so this also pins the incremental object to
        // compute's default seed.
        QCOMPARE(c32.value(), Crc32::compute(data));
        Crc16 c16;
        c16.update(data.left(999));
        c16.update(data.mid(999, 70001 - 999));
        c16.updateRepeated(0xFF, 300);
        QCOMPARE(c16.value(), Crc16::ccittFalse(data));
    }
};

QTEST_GUILESS_MAIN(TestCrc)
#include "tst_crc.moc"
