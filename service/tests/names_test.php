<?php
// Display names compared as people read them: one account per name however
// it is composed or cased, and no invisible, reserved or look-alike names.
// Also the limits per address on Register and RecordMusicStat.

declare(strict_types=1);

test('look-alike display names are refused or found taken', function () {
    $tag = (string)random_int(1000, 9999); // digits: of no script, so the names stay in one
    $register = fn(string $name, string $email) => call('Register', ['email' => $email, 'displayname' => $name, 'password' => 'pw']);
    $register("Émile$tag", "emile$tag@example.org");
    $register("Zoë Łukasz $tag", "zoe$tag@example.org");
    $cases = [
        // name, what the refusal says
        ["émile$tag", 'already taken'],                       // other case
        ["E\u{301}mile$tag", 'already taken'],                // decomposed (NFD)
        ["ÉMILE$tag", 'already taken'],
        ["Émile$tag\u{a0}", 'only visible characters'],       // trailing no-break space
        ["Ém\u{200b}ile$tag", 'only visible characters'],     // zero-width space
        ["\u{202e}Émile$tag", 'only visible characters'],     // right-to-left override
        ["Émi\u{2060}le$tag", 'only visible characters'],     // word joiner
        ["Émile\t$tag", 'only visible characters'],
        ["ｇｕｅｓｔ", 'reserved'],                             // fullwidth
        ["gu\u{435}st", 'reserved'],                          // Cyrillic е
        ['GUEST', 'reserved'],
        ['Admin', 'reserved'],
        ['ＶＡＮＴＯＲＥＬ', 'reserved'],
        ["p\u{430}ypal$tag", 'different scripts'],           // Latin with Cyrillic а
        ["Ωmega Jürgen $tag", 'different scripts'],           // Latin with Greek
        ["ZOË ŁUKASZ $tag", 'already taken'],
    ];
    foreach ($cases as $i => [$name, $says]) {
        faultSays($says, fn() => $register($name, "case$i-$tag@example.org"), 'Register ' . json_encode($name));
    }
    // Names in one script each, and e-mail addresses folded alike.
    foreach (["Σωκράτης$tag", "李小龍$tag", "Анна$tag", "Déjà vu $tag", "Straße$tag"] as $i => $name) {
        $register($name, "fine$i-$tag@example.org");
    }
    faultSays('already taken', fn() => $register("STRASSE$tag", "strasse-$tag@example.org"), 'ß folded to ss');
    faultSays('e-mail address already exists', fn() => $register("other$tag", "EMILE$tag@EXAMPLE.ORG"), 'e-mail in capitals');
    // A name signs in in any of its forms.
    check(strlen(login("e\u{301}mile$tag", 'pw')) === 64, 'sign-in with the decomposed, lower-case name');
});

test('Register and RecordMusicStat are limited per address', function () {
    writeConfig(['service' => ['registrations_per_hour' => 3, 'stats_per_hour' => 5]]);
    try {
        $tag = bin2hex(random_bytes(2));
        $client = clientFrom('127.0.0.8');
        for ($i = 0; $i < 3; $i++) {
            call('Register', ['email' => "limit$i-$tag@example.org", 'displayname' => "limit$i-$tag", 'password' => 'pw'], $client);
        }
        faultSays('Too many new accounts', fn() => call('Register', ['email' => "limit9-$tag@example.org",
            'displayname' => "limit9-$tag", 'password' => 'pw'], $client), 'a fourth registration');
        call('Register', ['email' => "other-$tag@example.org", 'displayname' => "other-$tag", 'password' => 'pw'], clientFrom('127.0.0.9'));

        $token = call('Login', ['user' => 'guest', 'password' => 'qelmo'], $client);
        $count = fn() => (int)Env::$db->value('SELECT COUNT(*) FROM music_stats WHERE music_id = 3');
        $before = $count();
        for ($i = 0; $i < 5; $i++) {
            same(true, call('RecordMusicStat', ['auth' => $token, 'musicId' => 3, 'statType' => 'rendered'], $client), "stat $i");
        }
        same($before + 1, $count(), 'repeats of one statistic from one sign-in');
        faultSays('Too many requests', fn() => call('RecordMusicStat', ['auth' => $token, 'musicId' => 3, 'statType' => 'dl'], $client), 'a sixth statistic');
    } finally {
        writeConfig([]);
    }
});
