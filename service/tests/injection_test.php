<?php
// SQL injection attempts in every string parameter of every operation are
// taken as plain text: they sign nobody in, list nothing extra, and leave
// every table as it was apart from what the call itself legitimately adds.

declare(strict_types=1);

const INJECTIONS = [
    "' OR '1'='1",
    "' OR 1=1 --",
    "guest' --",
    "'; DROP TABLE users; --",
    "1; DELETE FROM tracks",
    "\" OR \"\"=\"",
    "%' OR name_key LIKE '%",
    "') UNION SELECT password_hash FROM users --",
    "\\'; UPDATE users SET verified = 1; --",
];

/** Row counts of every table and the rows that must never change. */
function snapshot(): array
{
    $counts = [];
    foreach (['users', 'tokens', 'categories', 'tracks', 'track_categories', 'templates', 'videos', 'uploads', 'music_stats', 'rate_limits'] as $table) {
        $counts[$table] = (int)Env::$db->value("SELECT COUNT(*) FROM $table");
    }
    return [
        'counts' => $counts,
        'users' => Env::$db->all('SELECT id, email, display_name, password_hash, verified FROM users ORDER BY id'),
        'tracks' => Env::$db->all('SELECT * FROM tracks ORDER BY id'),
        'videos' => Env::$db->all('SELECT id, vidid, user_id, title, file_name FROM videos ORDER BY id'),
    ];
}

test('injection attempts in the sign-in, token, list and statistics parameters change nothing', function () {
    [, , $token] = newAccount(true);
    $before = snapshot();
    foreach (INJECTIONS as $text) {
        faultSays('Invalid user name or password', fn() => login($text, 'x'), "Login user $text");
        faultSays('Invalid user name or password', fn() => login('guest', $text), "Login password $text");
        faultSays('Invalid authentication token', fn() => call('IsVerified', ['auth' => $text]), "IsVerified $text");
        faultSays('Invalid authentication token', fn() => call('MusicList', ['auth' => $text, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 5]), "MusicList $text");
        faultSays('Invalid authentication token', fn() => call('TemplatesList', ['auth' => $text, 'startIndex' => 0, 'maxResults' => 5]), "TemplatesList $text");
        faultSays('Unknown content type', fn() => call('CategoryList', ['auth' => $token, 'contentType' => $text]), "CategoryList $text");
        faultSays('statType must be one of', fn() => call('RecordMusicStat', ['auth' => $token, 'musicId' => 1, 'statType' => $text]), "RecordMusicStat $text");
        faultSays('You have no video', fn() => call('FinishPostVideo', ['auth' => $token, 'vidid' => $text]), "FinishPostVideo $text");
        faultSays('no video with this identifier', fn() => call('PostVideo', ['auth' => $token, 'video' => postVideoType('t'), 'vidid' => $text]), "PostVideo vidid $text");
        same(0, call('CheckUpdate', ['productName' => $text, 'version' => $text])->updateAvailable, "CheckUpdate $text");
        faultSays('must be an integer', fn() => call('MusicList', ['auth' => $token, 'searchCategory' => "0 OR 1=1", 'startIndex' => 0, 'maxResults' => 5]), "MusicList category $text");
    }
    $after = snapshot();
    // The failed sign-ins are counted (by address, and by address and name), and nothing else moves.
    check($after['counts']['rate_limits'] > $before['counts']['rate_limits'], 'failed sign-ins not recorded');
    unset($before['counts']['rate_limits'], $after['counts']['rate_limits']);
    same($before, $after, 'tables after the attempts');
});

test('injection text in Register and PostVideo fields is stored literally', function () {
    [, , $token] = newAccount(true);
    $before = snapshot();
    foreach (INJECTIONS as $i => $text) {
        $display = substr("$i$text", 0, 40);
        $password = substr($text, 0, 40);
        call('Register', ['email' => "inject$i-" . bin2hex(random_bytes(2)) . '@example.org', 'displayname' => $display, 'password' => $password]);
        same($display, Env::$db->value('SELECT display_name FROM users WHERE name_key = ?', [strtolower($display)]), "display name $i");
        check(strlen(login($display, $password)) === 64, "the injected password $i does not sign in as itself");
        faultSays('Please enter a valid e-mail address', fn() => call('Register', ['email' => $text, 'displayname' => "x$i", 'password' => 'p']), "Register e-mail $text");
        $video = new SoapVar((object)[
            'title' => "T$text", 'description' => $text, 'tags' => $text,
            'categories' => new SoapVar([new SoapVar(0, XSD_INT)], SOAP_ENC_ARRAY, 'CategoryArrayType', 'urn:VnConnect'),
            'privateFlag' => true, 'musicId' => 1,
        ], SOAP_ENC_OBJECT, 'PostVideoType', 'urn:VnConnect');
        $posted = call('PostVideo', ['auth' => $token, 'video' => $video, 'vidid' => '']);
        $row = Env::$db->one('SELECT title, description, tags FROM videos WHERE vidid = ?', [$posted->vidid]);
        same(['title' => "T$text", 'description' => $text, 'tags' => $text], $row, "video fields $i");
    }
    $after = snapshot();
    $n = count(INJECTIONS);
    same($before['counts']['users'] + $n, $after['counts']['users'], 'accounts added');
    same($before['counts']['videos'] + $n, $after['counts']['videos'], 'videos added');
    same($before['tracks'], $after['tracks'], 'tracks');
    same(array_slice($after['users'], 0, count($before['users'])), $before['users'], 'earlier accounts');
    same($before['counts']['categories'], $after['counts']['categories'], 'categories');
});
