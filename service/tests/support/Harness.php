<?php
// A small test runner for the service tests: named tests, each run on its
// own; a test fails on its first failed expectation or on any exception. The
// last line is "N passed, N failed", which ctest's log and CI read.

declare(strict_types=1);

final class TestFailure extends RuntimeException
{
}

final class Harness
{
    private static array $tests = [];

    public static function add(string $name, callable $fn): void
    {
        self::$tests[] = [$name, $fn];
    }

    /** Runs every test whose name contains FILTER; returns the number failed. */
    public static function run(string $filter = ''): int
    {
        $passed = 0;
        $failed = 0;
        foreach (self::$tests as [$name, $fn]) {
            if ($filter !== '' && !str_contains($name, $filter)) {
                continue;
            }
            $started = microtime(true);
            try {
                $fn();
                $passed++;
                printf("ok     %s (%.2f s)\n", $name, microtime(true) - $started);
            } catch (Throwable $e) {
                $failed++;
                $where = $e instanceof TestFailure ? '' : ' [' . get_class($e) . ' at ' . basename($e->getFile()) . ':' . $e->getLine() . ']';
                printf("FAILED %s: %s%s\n", $name, $e->getMessage(), $where);
            }
        }
        echo "$passed passed, $failed failed\n";
        return $failed;
    }
}

function test(string $name, callable $fn): void
{
    Harness::add($name, $fn);
}

function check(bool $condition, string $what): void
{
    if (!$condition) {
        throw new TestFailure($what);
    }
}

function same(mixed $expected, mixed $actual, string $what): void
{
    if ($expected !== $actual) {
        throw new TestFailure("$what: expected " . var_export($expected, true) . ', got ' . var_export($actual, true));
    }
}

/** Runs FN and returns the SoapFault it must throw. */
function fault(callable $fn, string $what): SoapFault
{
    try {
        $fn();
    } catch (SoapFault $f) {
        return $f;
    }
    throw new TestFailure("$what: expected a fault reply, got a result");
}

/** A fault reply whose fault string contains TEXT. */
function faultSays(string $text, callable $fn, string $what): void
{
    $f = fault($fn, $what);
    check(str_contains($f->getMessage(), $text), "$what: fault \"{$f->getMessage()}\" does not say \"$text\"");
}
